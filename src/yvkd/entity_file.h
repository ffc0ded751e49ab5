// The extension file through which the host's own SNMP agent lists the management processor's
// agent in its entity MIB.
#pragma once

// Rewrites the file, at most every half hour. Without an address the previous file stays.
void update_ent_mib_xml();
