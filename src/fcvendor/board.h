// What the extension's entry points have in common.
#pragma once

#include "platform/fc_kit.h"

// Runs `operation` with the index of the handle's board.
HBA_STATUS with_board(HBA_HANDLE handle, const auto& operation)
{
    HBA_UINT32 board = 0;
    if (EMULEX_CheckHandle(handle, &board) != HBA_STATUS_OK)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    return operation(board);
}

// Reverses the word's bytes.
inline void SwapInteger(HBA_UINT32& word)
{
    word = __builtin_bswap32(word);
}
