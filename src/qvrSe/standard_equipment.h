// The standard-equipment MIB: PCI slots and functions, NVMe disks, and the USB boot device.
#pragma once

// The two PCI tables and the NVMe disks.
void init_qvrStdPciTable();
void check_nvme_status();

// Looks for the boot device in the start-up pass's listing, and tells the collector where its log
// is.
void netsnmp_arch_usb_init();
void init_qvrSeUSBPortTable();
void check_usb_device_events();
