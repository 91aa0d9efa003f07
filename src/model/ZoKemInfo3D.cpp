#include "model/ZoKemInfo3D.h"

std::string ZoKemInfo3D::toXML(int) const { return std::string(); }
