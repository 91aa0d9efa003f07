#include "model/ZoKemMapping.h"

std::string ZoKemMapping::toXML(int) const { return std::string(); }
