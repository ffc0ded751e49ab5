// Parsers for the collector's iSCSI files. All but the adapter details begin with a count line.
#pragma once

#include "qvriScsi/data_access/records.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The count line and the listing come from one run of the command. Nothing when they disagree, as
// in a file cut short, or when what was listed does not begin with the column titles and the
// dashes under them: that is no count, where an empty listing is one of no adapter.
std::optional<std::size_t> getiScsiHbaCount(std::string_view adapters);
// Without their vendors.
std::vector<iSCSIHBA> getiScsiHbaData(std::string_view adapters);
std::string getiScsiHbaVendor(std::string_view details, std::string_view HBAName);

std::vector<iSCSIPortal> getiScsiPortals(std::string_view listing, std::span<const iSCSIHBA> hbas);

// Where the count and the listing disagree, the file was cut short, and these two give nothing:
// what is missing from such a file is not known to be gone.
std::optional<std::vector<iSCSISession>> getiScsiSessions(std::string_view listing,
                                                          std::span<const iSCSIHBA> hbas);
std::optional<std::vector<iSCSIConnection>>
getiScsiConnections(std::string_view listing, std::span<const iSCSIHBA> hbas,
                    std::span<const iSCSISession> sessions);
