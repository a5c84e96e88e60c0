#pragma once

#include <QString>

// The kernel's names of the codes the driver's cases use, without their KEY_ prefix and in
// lower case ("leftctrl", "a", "f4", "btn_left"), both ways.
namespace KeyNames {
// 0 for a name not known.
int code(const QString& name);
// The name, or the code in decimal for one without a name here.
QString name(int code);
}  // namespace KeyNames
