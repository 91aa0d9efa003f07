#include "model/ZoKemRepresentation.h"

std::string ZoKemRepresentation::toXML(int) const { return std::string(); }
