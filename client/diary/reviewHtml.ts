/**
 * Pure rules about review HTML: whether an entry has content, the word count,
 * white text removal before saving, and preparing stored HTML for reading.
 * Everything that returns HTML returns sanitised HTML.
 */
import { getFullUrl } from '@/core/api/assetUrl'
import { sanitizeHtml } from '@/core/html/sanitizeHtml'
import type { DailyReview, ReviewSummary } from './types'

const MEDIA = /<(?:img|video|audio|iframe|object)\b/i

function textOfHtml(html: string): string {
  return html
    .replace(/<[^>]*>/g, '')
    .replace(/&nbsp;|\u00a0/g, ' ')
    .trim()
}

/** Whether a review (or summary) has something a reader would see. */
export function hasReviewContent(review: Partial<DailyReview & ReviewSummary> | null | undefined): boolean {
  if (!review) return false
  if ((review.wordCount ?? 0) > 0) return true
  if (review.plainContent && review.plainContent.trim()) return true
  if (review.firstImage) return true
  const content = (review.content ?? '').replace(/<!--[\s\S]*?-->/g, '')
  return MEDIA.test(content) || textOfHtml(content) !== ''
}

/** Chinese characters (U+4E00–U+9FA5) plus whitespace-separated words of the rest. */
export function countWords(text: string): number {
  const chinese = text.match(/[\u4e00-\u9fa5]/g)?.length ?? 0
  const rest = text.replace(/[\u4e00-\u9fa5]/g, ' ').trim()
  return chinese + (rest ? rest.split(/\s+/).length : 0)
}

/** An editor's HTML that holds nothing: empty, a lone line break or empty paragraphs. */
export function isBlankHtml(html: string): boolean {
  const compact = html.replace(/\s+/g, '')
  if (compact === '' || compact === '<br>' || compact === '<p></p>') return true
  return !MEDIA.test(html) && textOfHtml(html) === ''
}

const WHITE = /^(?:#fff|#ffffff|white|rgb\(255,255,255\)|rgba\(255,255,255,[\d.]+\))$/i

/** Drops white text colours (unreadable on the light page) and emptied style attributes. */
export function removeWhiteText(html: string): string {
  const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html')
  for (const el of Array.from(doc.body.querySelectorAll<HTMLElement>('[style]'))) {
    const kept = (el.getAttribute('style') ?? '')
      .split(';')
      .filter((decl) => {
        const [name, ...value] = decl.split(':')
        return !(name.trim().toLowerCase() === 'color' && WHITE.test(value.join(':').replace(/\s+/g, '')))
      })
      .map((decl) => decl.trim())
      .filter(Boolean)
    if (kept.length) el.setAttribute('style', kept.join('; '))
    else el.removeAttribute('style')
  }
  return doc.body.innerHTML
}

/** The HTML to save: white text removed, then sanitised; a failure keeps the HTML as it was, sanitised. */
export function htmlForSaving(html: string): string {
  try {
    return sanitizeHtml(removeWhiteText(html))
  } catch {
    return sanitizeHtml(html)
  }
}

const CAPTION_STYLE =
  'text-align:center;color:#999;font-size:13px;font-style:italic;margin:6px 0 0 0;width:100%;line-height:1.5;'

/** Every image source as an address the page can load. */
export function absoluteImages(html: string): string {
  const doc = new DOMParser().parseFromString(`<body>${sanitizeHtml(html)}</body>`, 'text/html')
  for (const img of Array.from(doc.body.querySelectorAll('img'))) {
    const src = img.getAttribute('src')
    if (src) img.setAttribute('src', getFullUrl(src))
  }
  return doc.body.innerHTML
}

/**
 * Stored HTML prepared for reading: sanitised, text colours removed except on
 * captions (so no stored colour makes text unreadable in a theme), captions
 * styled, image sources made absolute. In the compact form images read
 * "[图片]" and the rest is flattened to text.
 */
export function htmlForReading(html: string, compact = false, imageLabel = '[图片]'): string {
  const doc = new DOMParser().parseFromString(`<body>${sanitizeHtml(html)}</body>`, 'text/html')
  const body = doc.body
  for (const el of Array.from(body.querySelectorAll<HTMLElement>('[style]'))) {
    if (el.classList.contains('image-caption')) continue
    el.style.removeProperty('color')
    if (!el.getAttribute('style')?.trim()) el.removeAttribute('style')
  }
  for (const caption of Array.from(body.querySelectorAll<HTMLElement>('.image-caption'))) {
    caption.setAttribute('style', CAPTION_STYLE)
  }
  for (const img of Array.from(body.querySelectorAll('img'))) {
    const src = img.getAttribute('src')
    if (src) img.setAttribute('src', getFullUrl(src))
  }
  if (!compact) return body.innerHTML
  for (const container of Array.from(body.querySelectorAll('[data-image-container], img'))) {
    container.replaceWith(doc.createTextNode(` ${imageLabel} `))
  }
  for (const el of Array.from(body.querySelectorAll('button'))) el.remove()
  // Size labels and arrow or bin symbols left in the text of older entries.
  const walker = doc.createTreeWalker(body, NodeFilter.SHOW_TEXT)
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    node.textContent = (node.textContent ?? '').replace(/\d+%/g, '').replace(/←|→|↔️|↔|🗑️|🗑/gu, '')
  }
  let text = body.innerHTML.replace(/<(p|div)>\s*<\/\1>/g, '').replace(/\s+/g, ' ')
  const label = imageLabel.replace(/[[\]]/g, '\\$&')
  text = text.replace(new RegExp(`(?:\\s*${label}\\s*){2,}`, 'g'), ` ${imageLabel} `)
  return sanitizeHtml(text.trim())
}

/** Lines of a writer's answer, trimmed and without empty ones, as paragraphs. */
export function linesToParagraphs(text: string): string {
  const escape = (line: string) => line.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  return sanitizeHtml(
    text
      .split('\n')
      .map((line) => line.trim())
      .filter(Boolean)
      .map((line) => `<p>${escape(line)}</p>`)
      .join(''),
  )
}

/** Relative time of the last update, as catalogue keys and values. */
export function lastUpdateOf(review: DailyReview | null | undefined): string | null {
  if (!review) return null
  return review.updatedAt ?? review.updated_at ?? review.createdAt ?? review.created_at ?? null
}
