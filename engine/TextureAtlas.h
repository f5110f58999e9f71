// Quads of one texture, drawn together in one call (what a batch node draws through). The
// quads' vertices are in the model-view space current at the draw.
#pragma once
#include <vector>
#include "engine/GLStateCache.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace eng {

class Texture2D;

class TextureAtlas : public Object {
public:
  static TextureAtlas* createWithTexture(Texture2D* texture, unsigned capacity);  // autoreleased
  ~TextureAtlas() override;
  bool initWithTexture(Texture2D* texture, unsigned capacity);
  bool init(Texture2D* texture, unsigned capacity) { return initWithTexture(texture, capacity); }

  Texture2D* getTexture() const { return m_texture; }
  void setTexture(Texture2D* texture);
  unsigned getTotalQuads() const { return static_cast<unsigned>(m_quads.size()); }
  unsigned getCapacity() const { return m_capacity; }
  const TexQuad* getQuads() const { return m_quads.data(); }

  // An index past the end appends; the capacity grows as needed.
  void updateQuad(const TexQuad& quad, unsigned index);
  void insertQuad(const TexQuad& quad, unsigned index);
  void removeQuadAtIndex(unsigned index);  // out of range: nothing
  void removeAllQuads() { m_quads.clear(); }
  void resizeCapacity(unsigned capacity);  // drops quads beyond it

  // Nothing is drawn without quads or while the texture has no pixels.
  void drawQuads(const BlendFunc& blend);
  void drawNumberOfQuads(unsigned count, unsigned start, const BlendFunc& blend);

private:
  Texture2D* m_texture = nullptr;
  std::vector<TexQuad> m_quads;
  unsigned m_capacity = 0;
};

}  // namespace eng
