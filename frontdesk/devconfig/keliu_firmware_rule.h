#pragma once
// What a counting camera's firmware lets the customer-flow page draw:
// non-detection areas from 3.12.17, an optional entering area from 3.13.5
// (3.13-3.15) and from 3.16 on.
#include <string>

struct KeliuFirmwareRule {
  bool drawingAllowed = false;
  bool enteringOptional = false;
};

// `version` is the dotted firmware text; an empty or unreadable one allows
// nothing.
KeliuFirmwareRule DecideKeliuFirmwareRule(const std::string& version);
