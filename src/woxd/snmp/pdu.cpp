#include "woxd/snmp/pdu.h"

namespace travine {

Pdu& Pdu::operator+=(Vb vb)
{
    if (vbs_.size() < max_vbs)
        vbs_.push_back(std::move(vb));
    return *this;
}

std::optional<Vb> Pdu::get_vb(std::size_t index) const
{
    if (index >= vbs_.size())
        return std::nullopt;
    return vbs_[index];
}

bool Pdu::set_vblist(std::vector<Vb> vbs)
{
    if (vbs.size() > max_vbs)
        return false;
    vbs_ = std::move(vbs);
    error_status = error_index = 0;
    if (vbs_.empty())
        request_id = 0;
    return true;
}

bool Pdu::set_vb(Vb vb, std::size_t index)
{
    if (index >= vbs_.size())
        return false;
    vbs_[index] = std::move(vb);
    return true;
}

bool Pdu::delete_vb(std::size_t index)
{
    if (index >= vbs_.size())
        return false;
    vbs_.erase(vbs_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool Pdu::trim(std::size_t count)
{
    if (count > vbs_.size())
        return false;
    vbs_.resize(vbs_.size() - count);
    return true;
}

} // namespace travine
