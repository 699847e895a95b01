// What the media library asks of the graphics, audio and video subsystems to make its objects.
#pragma once

/// What an object in the registry is, so that it is destroyed by what it is.
enum class MediaObjectType {
    ImageNode,     // CNode2D (also the surface of ".text2d" rows)
    ModelNode,     // CNode3D with a mesh, or a textured rectangle
    Sound,
    Video,
    Text,          // CText2D on a font file and face
    BitmapText,    // CText2D on a glyph picture
};

/// Every object is made hidden. Objects are opaque to the library; the game casts what
/// Lookup returns to the type the row's kind implies.
class IMediaFactory {
public:
    virtual ~IMediaFactory() = default;

    /// An image node showing the locator's picture (a missing picture leaves none); null
    /// locator: the blank 8 x 8 picture. Hidden, joins layer (1 to 31, 0 none), placed at (x, y).
    virtual void* makeImage(const char* locator, const char* password, int layer, float x, float y) = 0;
    /// A model node loading the locator's mesh; null locator: an empty model node. Null when the
    /// mesh does not load (the factory destroys what it made).
    virtual void* makeModel(const char* locator, const char* password) = 0;
    /// A node showing a textured rectangle of the picture; loaded false when the picture failed
    /// (the node is still returned).
    virtual void* makeRectangle(const char* picture, const char* password, bool& loaded) = 0;
    /// A sound opened from the locator; null when it cannot be opened.
    virtual void* makeSound(const char* locator, const char* password) = 0;
    /// A video object opened on the locator (kept even when the clip does not open); null
    /// locator: an empty video object.
    virtual void* makeVideo(const char* locator, const char* password) = 0;
    /// A text object on a font locator ("FILE.TTF::Face" or a ".ttf") with the character size.
    virtual void* makeText(const char* locator, int characterSize) = 0;
    /// A bitmap text object on a glyph picture and its characters.
    virtual void* makeBitmapText(const char* picture, const char* characters, const char* password) = 0;
    /// Destroys an object made above.
    virtual void destroy(MediaObjectType type, void* object) = 0;
};
