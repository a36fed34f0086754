/*
 * Gives no time on this system, so print_bench leaves out that line.
 */
#include "HolderCheck.h"

namespace bench {

std::optional<double> holderCheckSeconds(const QString &)
{
    return std::nullopt;
}

} // namespace bench
