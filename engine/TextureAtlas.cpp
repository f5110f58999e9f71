/*
 * Keeps the quads of one texture in a growable array and hands ranges of it to the renderer. Edits
 * change only the array, so nothing reaches the renderer before a draw call. The texture is
 * retained while set, and each draw first asks it to be ready, which may load it.
 */
#include "engine/TextureAtlas.h"
#include <algorithm>
#include "engine/Factory.h"
#include "engine/Texture2D.h"

namespace eng {

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, unsigned capacity) {
  return createWith<TextureAtlas>(texture, capacity);
}

TextureAtlas::~TextureAtlas() {
  if (m_texture) m_texture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, unsigned capacity) {
  setTexture(texture);
  resizeCapacity(capacity);
  return true;
}

void TextureAtlas::setTexture(Texture2D* texture) { assignRetained(m_texture, texture); }

void TextureAtlas::updateQuad(const TexQuad& quad, unsigned index) {
  if (index >= m_quads.size()) {
    insertQuad(quad, static_cast<unsigned>(m_quads.size()));
    return;
  }
  m_quads[index] = quad;
}

void TextureAtlas::insertQuad(const TexQuad& quad, unsigned index) {
  index = std::min(index, getTotalQuads());
  // The floor of 4 lets an atlas of capacity 0 start growing: it goes to 4, then 8, then 16.
  if (m_quads.size() >= m_capacity) resizeCapacity(std::max(4u, m_capacity * 2));
  m_quads.insert(m_quads.begin() + index, quad);
}

void TextureAtlas::removeQuadAtIndex(unsigned index) {
  if (index < m_quads.size()) m_quads.erase(m_quads.begin() + index);
}

void TextureAtlas::resizeCapacity(unsigned capacity) {
  m_capacity = capacity;
  if (m_quads.size() > capacity) m_quads.resize(capacity);
  m_quads.reserve(capacity);
}

void TextureAtlas::drawQuads(const BlendFunc& blend) { drawNumberOfQuads(getTotalQuads(), 0, blend); }

void TextureAtlas::drawNumberOfQuads(unsigned count, unsigned start, const BlendFunc& blend) {
  if (!m_texture || start >= m_quads.size() || !m_texture->checkTextrue()) return;
  // start is below the total here, so the unsigned subtraction cannot wrap: with 10 quads, start 8
  // and count 5, 2 quads are drawn.
  count = std::min(count, getTotalQuads() - start);
  Renderer::drawQuads(m_texture, nullptr, blend, m_quads.data() + start, count);
}

}  // namespace eng
