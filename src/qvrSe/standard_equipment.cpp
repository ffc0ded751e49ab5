#include "qvrSe/standard_equipment.h"

#include "qvrSe/tables.h"

void init_qvrStdPciTable()
{
    initialize_table_qvrSePciSlotTable();
    initialize_table_qvrSePciFunctTable();
    init_qvrSePcieDiskTable();
}
