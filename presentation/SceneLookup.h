// The game's strict lookup of scene objects: a name and index the media table does not have
// give nothing (never another object), and an object of another kind is refused with one log line.
#pragma once

class CAudio;
class CNode2D;
class CNode3D;
class CText2D;
class CVideoClip;

/// The index-th (from 0) instance named exactly name, when it is an image node.
CNode2D* findImage(const char* name, int index = 0);
/// ... a model node (a mesh or a textured rectangle).
CNode3D* findModel(const char* name, int index = 0);
/// ... a sound.
CAudio* findSound(const char* name, int index = 0);
/// ... a text object (TrueType or bitmap font).
CText2D* findText(const char* name, int index = 0);
/// ... a video object.
CVideoClip* findClip(const char* name, int index = 0);
