// The click test of model nodes: the 3D engine's ray from the camera against a bounding box.
#pragma once

class CNode3D;

/// Whether the ray from the active camera through the screen point (x, y) meets the node's
/// bounding box. False without an engine (no device) or an engine node.
bool rayMeetsBoundingBox(CNode3D& node, int x, int y);
