// The media library's maker of graphics objects.
#include "graphics/CGraphicsMediaFactory.h"

#include "graphics/CNode2D.h"
#include "graphics/CNode3D.h"
#include "graphics/CText2D.h"
#include "graphics/CVideoDevice.h"

// Makes the media library's objects and hands them out as untyped pointers, so destroy must be
// given the type that matches the call that made the object. Pictures, models and rectangles are
// graphics nodes that start hidden once their content is set, and texts are built directly from
// their arguments. Sounds and videos pass through to m_others, and without it those calls return
// null. An image joins a layer only when the number is 1 to 31; with 0, for example, it belongs to
// none.
void* CGraphicsMediaFactory::makeImage(const char* locator, const char* password, int layer, float x, float y)
{
    auto* node = new CNode2D();
    if (locator)
        node->SetImage(locator, password);
    node->m_visible = false;
    node->m_x = x;
    node->m_y = y;
    if (layer >= 1 && layer <= 31)
        AddToLayer(node, layer);
    return node;
}

void* CGraphicsMediaFactory::makeModel(const char* locator, const char* password)
{
    auto* node = new CNode3D();
    if (locator == nullptr)
        return node;
    // A failed load frees the node here, so the caller gets null and has nothing to destroy.
    if (!node->LoadMesh(locator, nullptr, password, false)) {
        delete node;
        return nullptr;
    }
    node->Show(false);
    return node;
}

void* CGraphicsMediaFactory::makeRectangle(const char* picture, const char* password, bool& loaded)
{
    (void)password;
    auto* node = new CNode3D();
    // The node is returned even on failure, so loaded is the caller's only sign that the primitive
    // or its texture is absent.
    loaded = node->CreatePrimitive(kPrimitiveRectangle, nullptr, picture, 0.0f, Vec3{}) && node->getTexture() != nullptr;
    node->Show(false);
    return node;
}

void* CGraphicsMediaFactory::makeSound(const char* locator, const char* password)
{
    return m_others ? m_others->makeSound(locator, password) : nullptr;
}

void* CGraphicsMediaFactory::makeVideo(const char* locator, const char* password)
{
    return m_others ? m_others->makeVideo(locator, password) : nullptr;
}

void* CGraphicsMediaFactory::makeText(const char* locator, int characterSize)
{
    return new CText2D(locator, characterSize);
}

void* CGraphicsMediaFactory::makeBitmapText(const char* picture, const char* characters, const char* password)
{
    return new CText2D(picture, password, characters);
}

void CGraphicsMediaFactory::destroy(MediaObjectType type, void* object)
{
    // Deleting through void* would run no destructor, so each case casts back to the class that
    // was created; both text types share CText2D.
    switch (type) {
    case MediaObjectType::ImageNode: delete static_cast<CNode2D*>(object); break;
    case MediaObjectType::ModelNode: delete static_cast<CNode3D*>(object); break;
    case MediaObjectType::Text:
    case MediaObjectType::BitmapText: delete static_cast<CText2D*>(object); break;
    case MediaObjectType::Sound:
    case MediaObjectType::Video:
        if (m_others)
            m_others->destroy(type, object);
        break;
    }
}
