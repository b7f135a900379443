#pragma once

namespace rt {
class Registrar;
}

namespace pos {

// The drawer's and the members' windows of the networked till.
void registerCash(rt::Registrar& r);

} // namespace pos
