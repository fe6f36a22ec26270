/**
 * The review editor's document schema on top of the starter kit: coloured
 * text, highlights, paragraph alignment and image containers (an image with
 * its size share, alignment and optional caption), each read from and written
 * to the HTML form the diary stores.
 */
import { Extension, Mark, Node, mergeAttributes } from '@tiptap/vue-3'
import StarterKit from '@tiptap/starter-kit'

export const HIGHLIGHT_STYLE = 'padding: 2px 4px; border-radius: 3px'

export const TextColor = Mark.create({
  name: 'textColor',
  addAttributes() {
    return { color: { default: null } }
  },
  parseHTML() {
    return [
      {
        tag: 'span[style]',
        getAttrs: (el) => {
          const span = el as HTMLElement
          if (span.hasAttribute('data-review-highlight')) return false
          return span.style.color ? { color: span.style.color } : false
        },
      },
    ]
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', { style: `color: ${HTMLAttributes.color as string}` }, 0]
  },
})

export const ReviewHighlight = Mark.create({
  name: 'reviewHighlight',
  priority: 1100,
  addAttributes() {
    return { color: { default: '#fff3cd' } }
  },
  parseHTML() {
    return [
      {
        tag: 'span[data-review-highlight]',
        getAttrs: (el) => ({ color: (el as HTMLElement).style.backgroundColor || '#fff3cd' }),
      },
    ]
  },
  renderHTML({ HTMLAttributes }) {
    return [
      'span',
      {
        'data-review-highlight': 'true',
        style: `background-color: ${HTMLAttributes.color as string}; ${HIGHLIGHT_STYLE}`,
      },
      0,
    ]
  },
})

export const TextAlign = Extension.create({
  name: 'reviewTextAlign',
  addGlobalAttributes() {
    return [
      {
        types: ['paragraph', 'heading'],
        attributes: {
          textAlign: {
            default: null,
            parseHTML: (el) => (el as HTMLElement).style.textAlign || null,
            renderHTML: (attrs) =>
              attrs.textAlign ? { style: `text-align: ${attrs.textAlign as string}` } : {},
          },
        },
      },
    ]
  },
})

export type ImageAlign = 'left' | 'center' | 'right'
const FLEX_ALIGN: Record<ImageAlign, string> = { left: 'flex-start', center: 'center', right: 'flex-end' }

function alignOf(el: HTMLElement): ImageAlign {
  const value = el.getAttribute('data-align')
  return value === 'left' || value === 'right' ? value : 'center'
}

export const ReviewImage = Node.create({
  name: 'reviewImage',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,
  addAttributes() {
    return {
      src: { default: '' },
      alt: { default: '' },
      scale: { default: '75' },
      align: { default: 'center' },
      caption: { default: '' },
    }
  },
  parseHTML() {
    return [
      {
        tag: 'div[data-image-container]',
        getAttrs: (el) => {
          const container = el as HTMLElement
          const img = container.querySelector('img')
          if (!img?.getAttribute('src')) return false
          return {
            src: img.getAttribute('src'),
            alt: img.getAttribute('alt') ?? '',
            scale: img.getAttribute('data-scale') ?? '75',
            align: alignOf(container),
            caption: container.querySelector('.image-caption')?.textContent ?? '',
          }
        },
      },
      {
        tag: 'img[src]',
        getAttrs: (el) => ({
          src: (el as HTMLElement).getAttribute('src'),
          alt: (el as HTMLElement).getAttribute('alt') ?? '',
          scale: (el as HTMLElement).getAttribute('data-scale') ?? '75',
        }),
      },
    ]
  },
  renderHTML({ node }) {
    const { src, alt, scale, align, caption } = node.attrs as Record<string, string>
    const share = /^(25|50|75|100)$/.test(scale) ? scale : '75'
    const children: unknown[] = [
      [
        'div',
        { class: 'image-wrapper', style: `width: ${share}%` },
        [
          'img',
          mergeAttributes({ src, alt, 'data-scale': share, 'data-clickable': 'true', style: 'width: 100%' }),
        ],
      ],
    ]
    if (caption) children.push(['p', { class: 'image-caption' }, caption])
    return [
      'div',
      {
        class: 'image-container',
        'data-image-container': 'true',
        'data-align': align,
        style: `display: flex; flex-direction: column; align-items: ${FLEX_ALIGN[align as ImageAlign] ?? 'center'}; width: 100%`,
      },
      ...children,
    ] as never
  },
})

export function reviewExtensions() {
  return [
    StarterKit.configure({ link: { openOnClick: false } }),
    TextColor,
    ReviewHighlight,
    TextAlign,
    ReviewImage,
  ]
}
