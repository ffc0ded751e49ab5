"""Prints the addresses of the host's management interfaces, for yvkd's entity MIB:

    IPv4 [{u'Address': u'192.0.2.20', u'Interface': u'vmk0'}]
    IPv6 [{u'Address': u'fe80::1', u'Interface': u'vmk0'}, {u'Address': ...}]

yvkd counts on this form, the letter u included. ESXi has Python 2.7 or 3.5, so this runs in both.
"""
import os
import subprocess


def localcli(*words):
    """What the command prints; nothing when it fails."""
    with open(os.devnull, "w") as nowhere:
        try:
            output = subprocess.check_output(("localcli",) + words, stderr=nowhere)
        except (OSError, subprocess.CalledProcessError):
            return ""
    return output.decode("ascii", "replace")


def addresses(*words):
    """The (interface, address) pairs of a listing under two heading lines."""
    rows = [line.split() for line in localcli("network", "ip", "interface", *words).splitlines()[2:]]
    return [(row[0], row[1]) for row in rows if len(row) > 1 and row[1] not in ("0.0.0.0", "N/A")]


def management_interfaces(names):
    """Those that are tagged for management; where none is, the one that the installer made."""
    tagged = [name for name in names
              if "Management" in localcli("network", "ip", "interface", "tag", "get", "-i", name)]
    return tagged or ["vmk0"]


def main():
    ipv4 = addresses("ipv4", "get")
    ipv6 = addresses("ipv6", "address", "list")
    management = management_interfaces(sorted(set(name for name, _ in ipv4 + ipv6)))
    for family, pairs in (("IPv4", ipv4), ("IPv6", ipv6)):
        groups = ["{u'Address': u'%s', u'Interface': u'%s'}" % (address, name)
                  for name, address in pairs if name in management]
        print("%s [%s]" % (family, ", ".join(groups)))


if __name__ == "__main__":
    main()
