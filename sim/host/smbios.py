#!/usr/bin/env python3
"""Prints the stand-in server's SMBIOS image: the entry point, then the structure table."""

import struct
import sys
import uuid

NO_HANDLE = 0xFFFE
NO_ADDRESS = "ff:1f.7"
UNKNOWN, AVAILABLE, IN_USE = 2, 3, 4
X4, X8, X16 = 10, 11, 13
PCIE_GEN3 = 0xB1
VIDEO, ETHERNET, SATA = 3, 5, 9

structures = []


def record(kind, layout="", *fields):
    """Adds a structure and returns its handle. A str field is a "B", the number of the string."""
    strings, values = [], []
    for field in fields:
        if isinstance(field, str):
            strings.append(field.encode())
            field = len(strings)
        values.append(field)
    body = struct.pack("<" + layout, *values)
    handle = 0x100 + len(structures)
    header = struct.pack("<BBH", kind, 4 + len(body), handle)
    structures.append(header + body + b"\0".join(strings) + b"\0\0")
    return handle


def pci(address):
    """The segment, bus and device-function byte of "bb:dd.f"."""
    return 0, int(address[0:2], 16), int(address[3:5], 16) << 3 | int(address[6])


def slot(number, designation, width, usage, address):
    return record(9, "BBBBBHBBHBB", designation, PCIE_GEN3, width, usage, 4, number, 4, 1,
                  *pci(address))


def onboard(reference, kind, instance, address):
    return record(41, "BBBHBB", reference, 0x80 | kind, instance, *pci(address))


def device(place, ids, pci_class, name, location, firmware=None):
    """Names the device at a slot or onboard record, and gives its firmware version."""
    correlation = record(203, "HH4HBBHH6x4BH", place, NO_HANDLE,
                         *(int(word, 16) for word in ids.split()), *divmod(pci_class, 0x100),
                         NO_HANDLE, 0, "PciRoot(0x0)", location.replace(" ", "."), name, location,
                         NO_HANDLE)
    if firmware:
        record(240, "HIB", correlation, 0, firmware)


def describe_server():
    record(0, "BBHBBQ6B", "ZV Systems", "T38 v2.10", 0xF000, "03/15/2019", 255, 0x7DC9DA80,
           3, 15, 2, 10, 1, 40)
    record(1, "4B16sBBB", "ZV Systems", "Talvane T380", "1.0", "ZV19X0042A",
           uuid.UUID("5a563338-3000-4a21-9c07-0242ac110042").bytes_le, 6, "Z38000-B01", "Talvane")
    record(195, "B", "ZV0380")
    record(204, "7B", "Rack 12", "Enclosure A", "ZV E16 Enclosure", "3", 16, 1, "ZV19E0007C")
    record(222, "BB16s", 1, 1, bytes([0x10, 0x00, 0x11, 0x01]))

    onboard("Embedded Video", VIDEO, 1, "01:00.1")
    onboard("Embedded SATA Controller 1", SATA, 1, "00:17.0")
    lom = onboard("Embedded LOM 1 Port 1", ETHERNET, 1, "02:00.0")
    onboard("Embedded LOM 1 Port 2", ETHERNET, 2, "02:00.1")

    slot1 = slot(1, "PCI-E Slot 1", X8, IN_USE, "12:00.0")
    slot2 = slot(2, "PCI-E Slot 2", X16, IN_USE, "37:00.0")
    slot3 = slot(3, "PCI-E Slot 3", X8, IN_USE, "5c:00.0")
    slot4 = slot(4, "PCI-E Slot 4", X8, IN_USE, "86:00.0")
    slot(5, "PCI-E Slot 5", X8, IN_USE, "af:00.0")
    slot(6, "PCI-E Slot 6", X16, AVAILABLE, "b0:00.0")
    slot(7, "Mezzanine Slot 7", X8, UNKNOWN, NO_ADDRESS)
    bay1 = slot(21, "NVMe Slot 21", X4, IN_USE, "d8:00.0")
    slot(22, "NVMe Slot 22", X4, AVAILABLE, "da:00.0")

    device(lom, "7a01 1102 103c 7101", 0x0200, "N112i Adapter", "Embedded LOM 1", "20.14.54")
    device(slot1, "7a02 2210 1590 7201", 0x0200, "N212S Adapter", "Slot 1", "10.51.3")
    device(slot2, "7a02 2500 7a02 0051", 0x0200, "Network Controller", "Slot 2")
    device(slot3, "7a03 3100 1590 022c", 0x0104, "R308 Controller", "Slot 3", "24.21.0-0067")
    device(slot4, "7a04 4160 1590 7402", 0x0C04, "F162 Adapter", "Slot 4", "12.4.270.3")
    device(bay1, "7a05 5100 1590 7501", 0x0108, "NVMe Drive", "NVMe Drive Box 1 Bay 1")

    record(127)  # the end of the table


def checksum(data):
    return bytes([-sum(data) & 0xFF])


def entry_point():
    table = struct.pack("<HIHB", sum(map(len, structures)), 0x7A000000, len(structures), 0x28)
    intermediate = b"_DMI_" + checksum(b"_DMI_" + table) + table
    rest = struct.pack("<BBBH6x", 31, 2, 8, max(map(len, structures))) + intermediate
    return b"_SM_" + checksum(b"_SM_" + rest) + rest


describe_server()
sys.stdout.buffer.write(entry_point() + b"".join(structures))
