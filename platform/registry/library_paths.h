// Where an installation keeps its registry store, and how a store names the libraries registered
// in it: the installation's store names them relative to its own folder, so that an installation
// moved to another prefix keeps finding its libraries.
#pragma once

#include <string>

namespace registry {

/// The installation's store for the programs in `program_folder`, where `bin_to_prefix` leads
/// from the programs' folder to the prefix: <prefix>/var/lib/qvsplitter/registry.db, or
/// /var/lib/qvsplitter/registry.db for the prefixes / and /usr, whose state lives in /var.
std::string InstallationStorePath(const std::string& program_folder,
                                  const std::string& bin_to_prefix);

/// How the store at `store_path` names the library at the full path `library`: relative to the
/// store's folder when `relative`, else the full path.
std::string PathInStore(const std::string& store_path, const std::string& library, bool relative);

/// The library that the store at `store_path` names `value`: a full path as it is, a relative one
/// from the store's folder.
std::string PathFromStore(const std::string& store_path, const std::string& value);

/// How the store a registration writes into (the default store) names `library`: relative for
/// the installation's store, a full path for a user's.
std::string PathInDefaultStore(const std::string& library);

}  // namespace registry
