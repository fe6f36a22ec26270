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

// An instance of its own, so that its hooks touch no other user of the library.
let purifier: ReturnType<typeof DOMPurify> | null = null
function instance(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier
  purifier = DOMPurify(window)
  purifier.addHook('uponSanitizeAttribute', (_node, data) => {
    if (data.attrName.startsWith('data-') && !DATA_ATTRIBUTES.has(data.attrName)) data.keepAttr = false
    if (data.attrName === 'style' && UNSAFE_STYLE.test(data.attrValue)) data.keepAttr = false
    if ((data.attrName === 'href' || data.attrName === 'src') && !SAFE_URI.test(data.attrValue.trim())) {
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
