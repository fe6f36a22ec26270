/** Word documents (Office Open XML) of both layouts. */
import {
  AlignmentType,
  BorderStyle,
  Document,
  ExternalHyperlink,
  HeadingLevel,
  ImageRun,
  Packer,
  Paragraph,
  TabStopType,
  TextRun,
  type ParagraphChild,
} from 'docx'
import type { LoadedImage } from './images'
import type { Item, Layout } from './layout'

// Points → the units Word counts in.
const twip = (pt: number) => Math.round(pt * 20)
const half = (pt: number) => Math.round(pt * 2)

const HEADINGS = [
  HeadingLevel.HEADING_1,
  HeadingLevel.HEADING_2,
  HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4,
  HeadingLevel.HEADING_5,
  HeadingLevel.HEADING_6,
]

function paragraphs(
  item: Item,
  imprint: boolean,
  accent: string,
  images: Map<string, LoadedImage>,
): Paragraph[] {
  switch (item.kind) {
    case 'title':
      return [
        new Paragraph({
          heading: HeadingLevel.TITLE,
          children: [new TextRun({ text: item.text, bold: true })],
        }),
      ]
    case 'heading':
      return [
        new Paragraph({ heading: HeadingLevel.HEADING_1, children: [new TextRun({ text: item.text })] }),
      ]
    case 'subheading':
      return [
        new Paragraph({
          heading: HeadingLevel.HEADING_2,
          children: [new TextRun({ text: item.text, color: accent })],
        }),
      ]
    case 'meta':
    case 'muted':
      return [
        new Paragraph({ children: [new TextRun({ text: item.text, color: '6F655B', size: half(10) })] }),
      ]
    case 'brand':
      return [
        new Paragraph({
          tabStops: [{ type: TabStopType.RIGHT, position: twip(481) }],
          children: [
            new TextRun({ text: item.left, color: '9A7B4F', size: half(9) }),
            ...(item.right ? [new TextRun({ text: `\t${item.right}`, color: '9A7B4F', size: half(9) })] : []),
          ],
        }),
      ]
    case 'stamp':
      return [
        new Paragraph({
          alignment: AlignmentType.RIGHT,
          children: [new TextRun({ text: `【${item.text}】`, color: '9B3B2A', bold: true, size: half(14) })],
        }),
      ]
    case 'rule':
      return [
        new Paragraph({
          border: {
            bottom: { style: BorderStyle.SINGLE, size: 6, color: imprint ? 'E2DBD1' : '2B6CB0', space: 4 },
          },
          children: [],
        }),
      ]
    case 'text': {
      const runs = item.runs.map(
        (r) => new TextRun({ text: r.text, bold: r.bold || item.level !== undefined, italics: r.italic }),
      )
      if (item.level)
        return [new Paragraph({ heading: HEADINGS[Math.min(item.level, 6) - 1], children: runs })]
      return [
        new Paragraph({
          children: runs,
          spacing: { after: twip(6) },
          ...(item.bullet ? { bullet: { level: 0 } } : {}),
          ...(item.quote
            ? {
                indent: { left: twip(18) },
                border: { left: { style: BorderStyle.SINGLE, size: 12, color: 'CBD5E0', space: 8 } },
              }
            : {}),
        }),
      ]
    }
    case 'record': {
      const lines: Paragraph[] = [
        new Paragraph({
          children: [
            new TextRun({ text: item.time, bold: true }),
            ...(item.minutes ? [new TextRun({ text: `  ${item.minutes}`, color: '8A8076' })] : []),
          ],
        }),
      ]
      if (item.content)
        lines.push(new Paragraph({ indent: { left: twip(14) }, children: [new TextRun(item.content)] }))
      if (item.tags.length) {
        lines.push(
          new Paragraph({
            indent: { left: twip(14) },
            children: [new TextRun({ text: item.tags.join(' '), color: accent, size: half(10) })],
          }),
        )
      }
      return lines
    }
    case 'image': {
      const image = images.get(item.src)
      if (image) {
        // At most the width of the text (481 pt, 641 pixels at 96 to the inch).
        const scale = Math.min(1, 600 / image.width)
        return [
          new Paragraph({
            children: [
              new ImageRun({
                type: 'jpg',
                data: image.bytes,
                transformation: {
                  width: Math.round(image.width * scale),
                  height: Math.round(image.height * scale),
                },
                altText: { name: item.alt, description: item.alt, title: item.alt },
              }),
            ],
          }),
        ]
      }
      const child: ParagraphChild = /^https?:/i.test(item.src)
        ? new ExternalHyperlink({
            link: item.src,
            children: [new TextRun({ text: `[${item.alt}]`, style: 'Hyperlink' })],
          })
        : new TextRun({ text: `[${item.alt}]` })
      return [new Paragraph({ children: [child] })]
    }
    case 'footer':
      return [
        new Paragraph({
          spacing: { before: twip(18) },
          tabStops: [{ type: TabStopType.RIGHT, position: twip(481) }],
          children: [new TextRun({ text: `${item.left}\t${item.right}`, color: 'A39A90', size: half(9) })],
        }),
      ]
    case 'spacer':
      return [new Paragraph({ spacing: { before: twip(item.size * 4) }, children: [] })]
    case 'center':
      return [
        new Paragraph({
          alignment: AlignmentType.CENTER,
          children: [new TextRun({ text: item.text, size: half(item.size ?? 12) })],
        }),
      ]
  }
}

export async function layoutToDocx(
  layout: Layout,
  images: Map<string, LoadedImage> = new Map(),
): Promise<Blob> {
  const imprint = layout.kind === 'imprint'
  const accent = imprint ? '9A7B4F' : '2B6CB0'
  const children: Paragraph[] = []
  layout.sections.forEach((section, index) => {
    const items = section.items.flatMap((item) => paragraphs(item, imprint, accent, images))
    if (index > 0 && items.length) {
      // Every day after the first starts on a page of its own.
      children.push(new Paragraph({ pageBreakBefore: true, children: [] }))
    }
    children.push(...items)
  })
  const font = imprint ? 'Noto Serif CJK SC' : 'Noto Sans CJK SC'
  const doc = new Document({
    title: layout.title,
    creator: 'Velmoria',
    styles: {
      default: {
        document: {
          run: { font: { ascii: font, eastAsia: font, hAnsi: font }, size: half(imprint ? 12 : 12) },
        },
      },
    },
    sections: [
      {
        properties: {
          page: {
            size: { width: twip(595.3), height: twip(841.9) },
            margin: imprint
              ? { top: twip(51), bottom: twip(51), left: twip(57), right: twip(57) }
              : { top: twip(85), bottom: twip(85), left: twip(71), right: twip(71) },
          },
        },
        children,
      },
    ],
  })
  const blob = await Packer.toBlob(doc)
  return new Blob([blob], { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' })
}
