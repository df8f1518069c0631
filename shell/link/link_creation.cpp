#include "shell/link/link_creation.h"

#include <memory>

#include "shell/link/serial/modem_link.h"
#include "shell/link/serial/serial_link.h"

namespace {

// Connected, or destroyed: the caller never sees a half-made link.
Link* connected(std::unique_ptr<Link> link) {
    if (link->connect() == 0) return link.release();
    return nullptr;
}

} // namespace

Link* createSerialLink() { return connected(std::make_unique<SerialLink>()); }
Link* createModemLink() { return connected(std::make_unique<ModemLink>()); }
