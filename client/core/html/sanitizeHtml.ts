/**
 * The web client's one HTML sanitiser: every review, draft and template body
 * passes it before it is shown or leaves an editor. It keeps the formatting a
 * diary uses (headings, lists, quotes, coloured and highlighted spans, image
 * containers with their data attributes) and removes scripts, event handlers,
 * foreign (SVG, MathML) content, frames and addresses that are not web,
 * mail or this page's own.
 */
import DOMPurify from 'dompurify'

const SAFE_URI = /^(?:https?:|mailto:|\/(?!\/)|#)/i

// An address as the browser reads it: blanks and control characters dropped
// and a backslash taken for a slash, so "/\host" is seen as another host.
function readAsBrowser(url: string): string {
  // eslint-disable-next-line no-control-regex
  return url.replace(/[\u0000-\u0020\u007f]/g, '').replace(/\\/g, '/')
}

export function isSafeAddress(url: string): boolean {
  return SAFE_URI.test(readAsBrowser(url))
}

const ALLOWED_TAGS = (
  'p br strong b em i u s strike del ins mark span div h1 h2 h3 h4 h5 h6 ul ol li blockquote pre code hr a img ' +
  'figure figcaption table thead tbody tfoot tr th td caption sub sup small'
).split(' ')

const ALLOWED_ATTR =
  'style class title align dir lang href src alt width height start type reversed colspan rowspan'.split(' ')

// The data attributes the editor writes; any other is dropped.
const DATA_ATTRIBUTES = new Set([
  'data-image-container',
  'data-scale',
  'data-clickable',
  'data-review-highlight',
  'data-align',
  'data-caption',
  'data-type',
])

// Style values that could load or run something.
const UNSAFE_STYLE = /url\s*\(|expression\s*\(|javascript:|@import|\\|\/\*|behavior\s*:|-moz-binding/i

// Positioning that takes an element out of the text (fixed, sticky) lets
// stored HTML cover the page around it; only these keep it in the flow.
const KEPT_POSITIONS = new Set(['static', 'relative', 'absolute'])

function withoutLoosePositioning(style: string): string {
  return style
    .split(';')
    .filter((declaration) => {
      const colon = declaration.indexOf(':')
      if (colon < 0) return declaration.trim() !== ''
      if (declaration.slice(0, colon).trim().toLowerCase() !== 'position') return true
      const value = declaration
        .slice(colon + 1)
        .replace(/!\s*important/i, '')
        .trim()
        .toLowerCase()
      return KEPT_POSITIONS.has(value)
    })
    .join(';')
}

// An instance of its own, so that its hooks touch no other user of the library.
let purifier: ReturnType<typeof DOMPurify> | null = null
function instance(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier
  purifier = DOMPurify(window)
  purifier.addHook('uponSanitizeAttribute', (_node, data) => {
    if (data.attrName.startsWith('data-') && !DATA_ATTRIBUTES.has(data.attrName)) data.keepAttr = false
    if (data.attrName === 'style') {
      if (UNSAFE_STYLE.test(data.attrValue)) data.keepAttr = false
      else data.attrValue = withoutLoosePositioning(data.attrValue)
    }
    if ((data.attrName === 'href' || data.attrName === 'src') && !isSafeAddress(data.attrValue)) {
      data.keepAttr = false
    }
  })
  return purifier
}

export function sanitizeHtml(html: string | null | undefined): string {
  if (!html) return ''
  return instance().sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOW_DATA_ATTR: true,
    ALLOWED_URI_REGEXP: SAFE_URI,
    FORBID_TAGS: ['style', 'svg', 'math', 'iframe', 'form', 'template'],
  })
}
