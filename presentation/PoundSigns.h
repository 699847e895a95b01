// The shower of pound signs across the top screen during a gamble.
#pragma once

class CNode2D;

void setPoundSigns(bool on);
bool poundSignFrame(CNode2D* sign);
