#include "model/ZoKemControlMacros.h"

std::string ZoKemControlMacros::toXML(int) const { return std::string(); }
