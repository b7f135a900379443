#pragma once

namespace rt {
class Registrar;
}

// The library registers its classes and functions in one place; each area of
// the library hands its own part.
namespace frame {
void registerMainWindow(rt::Registrar& r);
void registerTools(rt::Registrar& r);
void registerUsers(rt::Registrar& r);
void registerSms(rt::Registrar& r);
} // namespace frame
