#include "model/ZoKemPatch.h"

std::string ZoKemPatch::toXML(int) const { return std::string(); }
