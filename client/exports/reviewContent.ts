/**
 * A review's stored HTML as the documents use it: sanitised and cleaned (image controls of the
 * editor removed, upload addresses made absolute), as Markdown, and as blocks of runs for the
 * writers that lay text out themselves (Word, PDF).
 */
import { getFullUrl } from '@/core/api/assetUrl'
import { sanitizeHtml } from '@/core/html/sanitizeHtml'

const CONTROL_SELECTOR = '.image-controls, .image-control, [class*="image-controls"], [data-image-controls]'

function parse(html: string): HTMLElement {
  const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html')
  return doc.body
}

function absolute(src: string, origin: string | undefined): string {
  if (/^\/?uploads\//.test(src)) {
    const path = src.startsWith('/') ? src : `/${src}`
    return origin ? origin.replace(/\/$/, '') + path : getFullUrl(path)
  }
  return src
}

/** The service's origin: the one given, else the one the page loads uploads from. */
function serviceOrigin(origin: string | undefined): string {
  if (origin) return origin.replace(/\/$/, '')
  const probe = getFullUrl('/uploads/')
  return probe.slice(0, probe.length - '/uploads/'.length)
}

/** Sanitised review HTML with the editor's image controls removed and upload addresses absolute. */
export function cleanReviewHtml(html: string | null | undefined, origin?: string): string {
  // An upload stored without its leading slash would not pass the sanitiser's address check.
  const safe = sanitizeHtml(html?.replace(/(<img\b[^>]*?\bsrc\s*=\s*["']?)uploads\//gi, '$1/uploads/'))
  if (!safe) return ''
  const body = parse(safe)
  body.querySelectorAll(CONTROL_SELECTOR).forEach((el) => el.remove())
  body.querySelectorAll('[contenteditable]').forEach((el) => el.removeAttribute('contenteditable'))
  body.querySelectorAll('img').forEach((img) => {
    const src = img.getAttribute('src')
    if (src) img.setAttribute('src', absolute(src, origin))
  })
  // Sanitised once more: nothing the cleaning did may bring anything back.
  return sanitizeHtml(body.innerHTML)
}

/** Review HTML as Markdown. */
export function reviewToMarkdown(html: string | null | undefined, origin?: string): string {
  const body = parse(cleanReviewHtml(html, origin))
  const text = markdownOf(body, origin)
  return text.replace(/\n{3,}/g, '\n\n').trim()
}

/** Characters that would turn literal text into Markdown or HTML. */
export function escapeMarkdown(text: string): string {
  return text.replace(/([\\`*_[\]<>#|~])/g, '\\$1')
}

function markdownOf(node: Node, origin: string | undefined): string {
  if (node.nodeType === Node.TEXT_NODE) return escapeMarkdown(node.textContent ?? '')
  if (!(node instanceof Element)) return ''
  const inner = () => Array.from(node.childNodes, (child) => markdownOf(child, origin)).join('')
  const tag = node.tagName.toLowerCase()
  const heading = /^h([1-6])$/.exec(tag)
  if (heading) return `\n\n${'#'.repeat(Number(heading[1]))} ${inner().trim()}\n\n`
  switch (tag) {
    case 'strong':
    case 'b': {
      const text = inner().trim()
      return text ? `**${text}**` : ''
    }
    case 'em':
    case 'i': {
      const text = inner().trim()
      return text ? `*${text}*` : ''
    }
    case 'blockquote':
      return (
        '\n\n' +
        inner()
          .split('\n')
          .filter((line) => line.trim())
          .map((line) => `> ${line.trim()}`)
          .join('\n') +
        '\n\n'
      )
    case 'img': {
      const alt = escapeMarkdown(node.getAttribute('alt') || '图片')
      let src = node.getAttribute('src') ?? ''
      // A Markdown file is read away from the service: every picture of its own gets its origin.
      if (src.startsWith('/')) src = serviceOrigin(origin) + src
      src = src.replace(/\)/g, '%29').replace(/ /g, '%20')
      return src ? `![${alt}](${src})` : ''
    }
    case 'a': {
      const href = (node.getAttribute('href') ?? '').replace(/\)/g, '%29').replace(/ /g, '%20')
      return href ? `[${inner()}](${href})` : inner()
    }
    case 'br':
      return '\n'
    case 'p':
    case 'div':
      return `${inner()}\n\n`
    case 'li':
      return `- ${inner().trim()}\n`
    case 'ul':
    case 'ol':
      return `\n${inner()}\n`
    default:
      return inner()
  }
}

export interface Run {
  text: string
  bold?: boolean
  italic?: boolean
}

export type Block =
  | { kind: 'heading'; level: number; runs: Run[] }
  | { kind: 'paragraph'; runs: Run[]; quote?: boolean; bullet?: boolean }
  | { kind: 'image'; src: string; alt: string }

/** Review HTML as blocks of runs (headings, paragraphs, quotes, list items, images). */
export function reviewBlocks(html: string | null | undefined, origin?: string): Block[] {
  const body = parse(cleanReviewHtml(html, origin))
  const blocks: Block[] = []
  let runs: Run[] = []
  let style: { bold: boolean; italic: boolean; quote: boolean; bullet: boolean } = {
    bold: false,
    italic: false,
    quote: false,
    bullet: false,
  }
  const flush = () => {
    const joined = runs.filter((r) => r.text !== '')
    if (joined.some((r) => r.text.trim())) {
      blocks.push({
        kind: 'paragraph',
        runs: joined,
        quote: style.quote || undefined,
        bullet: style.bullet || undefined,
      })
    }
    runs = []
  }
  const walk = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = (node.textContent ?? '').replace(/[\t\r\n ]+/g, ' ')
      if (text) runs.push({ text, bold: style.bold || undefined, italic: style.italic || undefined })
      return
    }
    if (!(node instanceof Element)) return
    const tag = node.tagName.toLowerCase()
    const heading = /^h([1-6])$/.exec(tag)
    if (heading) {
      flush()
      const text = (node.textContent ?? '').replace(/\s+/g, ' ').trim()
      if (text) blocks.push({ kind: 'heading', level: Number(heading[1]), runs: [{ text, bold: true }] })
      return
    }
    if (tag === 'img') {
      flush()
      const src = node.getAttribute('src')
      if (src) blocks.push({ kind: 'image', src, alt: node.getAttribute('alt') || '图片' })
      return
    }
    if (tag === 'br') {
      flush()
      return
    }
    const saved = style
    const block = [
      'p',
      'div',
      'li',
      'blockquote',
      'pre',
      'figure',
      'figcaption',
      'tr',
      'ul',
      'ol',
      'table',
    ].includes(tag)
    if (block) flush()
    style = {
      bold: saved.bold || tag === 'strong' || tag === 'b' || tag === 'th',
      italic: saved.italic || tag === 'em' || tag === 'i',
      quote: saved.quote || tag === 'blockquote',
      bullet: saved.bullet || tag === 'li',
    }
    node.childNodes.forEach(walk)
    if (block) flush()
    style = saved
  }
  body.childNodes.forEach(walk)
  flush()
  return blocks
}
