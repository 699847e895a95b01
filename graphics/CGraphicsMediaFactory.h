// The media library's object maker for pictures, models, rectangles and fonts; sounds and videos
// go to the factory of their own subsystem.
#pragma once

#include "media/IMediaFactory.h"

class CGraphicsMediaFactory : public IMediaFactory {
public:
    /// others makes (and destroys) sounds and videos; null: none are made.
    explicit CGraphicsMediaFactory(IMediaFactory* others = nullptr) : m_others(others) {}

    void* makeImage(const char* locator, const char* password, int layer, float x, float y) override;
    void* makeModel(const char* locator, const char* password) override;
    void* makeRectangle(const char* picture, const char* password, bool& loaded) override;
    void* makeSound(const char* locator, const char* password) override;
    void* makeVideo(const char* locator, const char* password) override;
    void* makeText(const char* locator, int characterSize) override;
    void* makeBitmapText(const char* picture, const char* characters, const char* password) override;
    void destroy(MediaObjectType type, void* object) override;

private:
    IMediaFactory* m_others;
};
