/**
 * The review's Markdown mode: HTML from the rich-text editor written as Markdown (headings with
 * "#", fenced code, lists, quotes, bold and italics), and Markdown rendered back to sanitised
 * HTML. What Markdown cannot say — image containers and images, coloured or highlighted spans,
 * underlines — stays HTML inside the Markdown, so switching back and forth loses nothing.
 */
import { Marked } from 'marked'
import { sanitizeHtml } from '@/core/html/sanitizeHtml'

const reviewMarked = new Marked({ gfm: true, breaks: true })

/** Markdown rendered to HTML for the editor, the preview or saving; always sanitised. */
export function markdownToHtml(markdown: string): string {
  return sanitizeHtml(reviewMarked.parse(markdown, { async: false }))
}

function escapeInline(text: string): string {
  return text.replace(/([\\`*_[\]<>])/g, '\\$1')
}

function inline(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return escapeInline(node.textContent ?? '')
  if (!(node instanceof HTMLElement)) return ''
  const inner = () => Array.from(node.childNodes).map(inline).join('')
  switch (node.tagName) {
    case 'STRONG':
    case 'B':
      return wrap('**', inner())
    case 'EM':
    case 'I':
      return wrap('_', inner())
    case 'CODE':
      return '`' + (node.textContent ?? '').replace(/`/g, '\\`') + '`'
    case 'BR':
      return '  \n'
    case 'A': {
      const href = node.getAttribute('href')
      return href ? `[${inner()}](${href.replace(/\)/g, '%29')})` : inner()
    }
    case 'SPAN':
      // A plain span says nothing; a styled one (colour, highlight) keeps its HTML.
      return node.attributes.length ? node.outerHTML : inner()
    default:
      return node.outerHTML
  }
}

/** Emphasis markers must touch the text: spaces at the edges go outside them. */
function wrap(marker: string, text: string): string {
  const match = /^(\s*)([\s\S]*?)(\s*)$/.exec(text)
  if (!match || !match[2]) return text
  return `${match[1]}${marker}${match[2]}${marker}${match[3]}`
}

function inlines(element: Element): string {
  return Array.from(element.childNodes).map(inline).join('').trim()
}

function list(element: Element, depth: number): string {
  const ordered = element.tagName === 'OL'
  const items = Array.from(element.children).filter((c) => c.tagName === 'LI')
  return items
    .map((item, index) => {
      const marker = ordered ? `${index + 1}. ` : '- '
      const pad = '   '.repeat(depth)
      const lines: string[] = []
      for (const child of Array.from(item.childNodes)) {
        if (child instanceof HTMLElement && (child.tagName === 'UL' || child.tagName === 'OL'))
          lines.push(list(child, depth + 1))
        else if (child instanceof HTMLElement && child.tagName === 'P') lines.push(inlines(child))
        else {
          const text = inline(child).trim()
          if (text) lines.push(text)
        }
      }
      const [first = '', ...rest] = lines
      return [
        pad + marker + first,
        ...rest.map((l) => (l.startsWith(pad + '   ') ? l : pad + '   ' + l)),
      ].join('\n')
    })
    .join('\n')
}

function block(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return (node.textContent ?? '').trim() ? inline(node) : ''
  if (!(node instanceof HTMLElement)) return ''
  const tag = node.tagName
  if (/^H[1-6]$/.test(tag)) return `${'#'.repeat(Number(tag[1]))} ${inlines(node)}`
  switch (tag) {
    case 'P': {
      const text = inlines(node)
      return text || ''
    }
    case 'UL':
    case 'OL':
      return list(node, 0)
    case 'BLOCKQUOTE':
      return blocks(node)
        .split('\n')
        .map((line) => (line ? `> ${line}` : '>'))
        .join('\n')
    case 'PRE': {
      const code = node.textContent ?? ''
      const fence = code.includes('```') ? '~~~' : '```'
      return `${fence}\n${code.replace(/\n$/, '')}\n${fence}`
    }
    case 'HR':
      return '---'
    default:
      // Image containers, images and anything else Markdown has no word for stay as they are.
      return node.outerHTML
  }
}

function blocks(root: Element): string {
  return Array.from(root.childNodes)
    .map(block)
    .filter((text) => text !== '')
    .join('\n\n')
}

/** The editor's HTML written as Markdown. */
export function htmlToMarkdown(html: string): string {
  const doc = new DOMParser().parseFromString(`<body>${sanitizeHtml(html)}</body>`, 'text/html')
  return blocks(doc.body)
}
