#pragma once

namespace rt {
class Registrar;
}

namespace pos {

// The networked till and its menu.
void registerTill(rt::Registrar& r);

} // namespace pos
