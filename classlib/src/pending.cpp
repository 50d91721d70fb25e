// Placeholders until forms exist; form.cpp takes these over.
#include <stdexcept>

#include "cl/dialogs.h"

namespace cl {
bool Win32Dialogs::InputQuery(const std::string&, const std::string&, std::string&) {
  throw std::logic_error("InputQuery needs forms");
}
int Win32Dialogs::ShowModal(Form&) { throw std::logic_error("ShowModal needs forms"); }
}  // namespace cl
