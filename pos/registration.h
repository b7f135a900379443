#pragma once

namespace rt {
class Registrar;
}

// The windows of the pos library register themselves, each from its own
// source file, so that adding a window touches no shared list:
//
//   POS_REGISTER(returns) { r.window<pos::w_pos_th>(QStringLiteral("w_pos_th")); }
//
// The library's entry point runs every such block when the host loads it.
namespace pos {

using RegisterFn = void (*)(rt::Registrar&);

struct Registration {
    explicit Registration(RegisterFn fn);
};

void registerAll(rt::Registrar& r);

} // namespace pos

#define POS_REGISTER(name)                                                                                             \
    static void posRegister_##name(::rt::Registrar& r);                                                                \
    static const ::pos::Registration posRegistration_##name(&posRegister_##name);                                      \
    static void posRegister_##name(::rt::Registrar& r)
