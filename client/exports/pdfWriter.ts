/**
 * PDF documents of both layouts, written as text (searchable, selectable) in an embedded Chinese
 * font; the writer keeps only the glyphs a document uses. Paragraphs of a few lines are never
 * split over two pages, longer ones only between lines, and a heading stays with what follows.
 */
import { jsPDF } from 'jspdf'
import type { LoadedImage } from './images'
import type { Item, Layout } from './layout'
import type { Run } from './reviewContent'
import { ExportCancelled } from './types'

const FONT = 'VelmoriaCJK'
const PAGE_W = 210
const PAGE_H = 297
const PT = 25.4 / 72 // millimetres per point

interface Frame {
  left: number
  width: number
  top: number
  bottom: number
}

const FRAMES: Record<Layout['kind'], Frame> = {
  imprint: { left: 20, width: 170, top: 18, bottom: PAGE_H - 18 },
  report: { left: 25, width: 160, top: 30, bottom: PAGE_H - 30 },
}

type Rgb = [number, number, number]
const INK: Rgb = [47, 42, 37]
const MUTED: Rgb = [138, 128, 118]
const BRONZE: Rgb = [154, 123, 79]
const BLUE: Rgb = [43, 108, 176]
const STAMP: Rgb = [155, 59, 42]

/** Millimetres kept free at the right of a title for its seal. */
const SEAL_ROOM = 34

/** Paragraphs up to this many lines move to the next page whole. */
const KEEP_TOGETHER_LINES = 6

function binaryString(bytes: Uint8Array): string {
  let out = ''
  for (let i = 0; i < bytes.length; i += 0x8000) {
    out += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  }
  return out
}

interface Piece {
  text: string
  bold?: boolean
  italic?: boolean
  /** Drawn in the built-in Latin font (a Latin-1 character the embedded font lacks). */
  latin?: boolean
}

const NO_LINE_START = new Set('，。、；：？！）》」』】〉…,.;:?!)]}%'.split(''))

interface Line {
  pieces: Piece[]
}

interface Options {
  images?: Map<string, LoadedImage>
  signal?: AbortSignal
  onProgress?: (fraction: number) => void
}

class Writer {
  private readonly doc: jsPDF
  private readonly frame: Frame
  private y: number
  private readonly widths = new Map<string, number>()
  private readonly glyphs = new Map<number, boolean>()
  private fontSize = 12
  private pageOpen = true
  private readonly cjk: { characterToGlyph(c: number): number }
  private currentFont = ''

  constructor(
    font: Uint8Array,
    private readonly layout: Layout,
    private readonly images: Map<string, LoadedImage> = new Map(),
  ) {
    this.doc = new jsPDF({ unit: 'mm', format: 'a4', orientation: 'portrait', compress: true })
    this.doc.addFileToVFS(`${FONT}.ttf`, binaryString(font))
    this.doc.addFont(`${FONT}.ttf`, FONT, 'normal', 'Identity-H')
    this.doc.setFont(FONT, 'normal')
    this.cjk = (
      this.doc.getFont() as unknown as { metadata: { characterToGlyph(c: number): number } }
    ).metadata
    this.frame = FRAMES[layout.kind]
    this.y = this.frame.top
  }

  private get accent(): Rgb {
    return this.layout.kind === 'imprint' ? BRONZE : BLUE
  }

  /** Text the font can draw: characters it has no glyph for (emoji, rare signs) are left out. */
  private drawable(text: string): string {
    let out = ''
    for (const ch of text.replace(/\t/g, ' ')) {
      const code = ch.codePointAt(0) ?? 0
      if (code > 0xffff || code < 0x20 || (code >= 0x7f && code < 0xa0)) continue
      if (this.hasGlyph(code) || code < 0x100) out += ch
    }
    return out
  }

  private hasGlyph(code: number): boolean {
    let has = this.glyphs.get(code)
    if (has === undefined) {
      has = this.cjk.characterToGlyph(code) > 0
      this.glyphs.set(code, has)
    }
    return has
  }

  private isLatin(ch: string): boolean {
    const code = ch.charCodeAt(0)
    return code < 0x100 && !this.hasGlyph(code)
  }

  private useFont(latin: boolean, bold: boolean): void {
    const name = latin ? (bold ? 'helvetica:bold' : 'helvetica:normal') : FONT
    if (name === this.currentFont) return
    this.currentFont = name
    if (latin) this.doc.setFont('helvetica', bold ? 'bold' : 'normal')
    else this.doc.setFont(FONT, 'normal')
  }

  private width(ch: string, bold = false): number {
    const latin = this.isLatin(ch)
    const key = `${this.fontSize}:${latin && bold ? 'b' : ''}${ch}`
    let w = this.widths.get(key)
    if (w === undefined) {
      this.useFont(latin, bold)
      w = this.doc.getTextWidth(ch)
      this.widths.set(key, w)
    }
    return w
  }

  private pieceWidth(piece: Piece): number {
    let sum = 0
    for (const c of piece.text) sum += this.width(c, piece.bold)
    return sum
  }

  /** Draws text that may mix Latin and Chinese at (x, y); returns its width. */
  private mixed(
    text: string,
    x: number,
    y: number,
    opts: { bold?: boolean; align?: 'right' | 'center' } = {},
  ): void {
    const pieces: Piece[] = []
    for (const ch of this.drawable(text)) {
      const latin = this.isLatin(ch)
      const last = pieces[pieces.length - 1]
      if (last && last.latin === latin) last.text += ch
      else pieces.push({ text: ch, latin, bold: opts.bold })
    }
    const total = pieces.reduce((s, p) => s + this.pieceWidth(p), 0)
    const start = opts.align === 'right' ? x - total : opts.align === 'center' ? x - total / 2 : x
    this.drawLine({ pieces }, start, y)
  }

  private lineHeight(size = this.fontSize, factor = 1.7): number {
    return size * PT * factor
  }

  private setSize(size: number): void {
    this.fontSize = size
    this.doc.setFontSize(size)
  }

  /** Greedy wrapping, character by character; a Latin word is not cut when a space allows. */
  private wrap(runs: Piece[], width: number): Line[] {
    const lines: Line[] = []
    let current: Piece[] = []
    let used = 0
    const push = (piece: Piece, ch: string) => {
      const latin = this.isLatin(ch)
      const last = current[current.length - 1]
      if (last && last.bold === piece.bold && last.italic === piece.italic && last.latin === latin)
        last.text += ch
      else current.push({ ...piece, text: ch, latin })
    }
    const breakLine = () => {
      // Move a cut Latin word to the next line.
      const text = current.map((p) => p.text).join('')
      const match = /[A-Za-z0-9'’-]+$/.exec(text)
      const carry: Piece[] = []
      if (match && match.index > 0 && match[0].length < 24) {
        let remove = match[0].length
        while (remove > 0 && current.length) {
          const last = current[current.length - 1]
          const take = Math.min(remove, last.text.length)
          carry.unshift({ ...last, text: last.text.slice(last.text.length - take) })
          last.text = last.text.slice(0, last.text.length - take)
          if (!last.text) current.pop()
          remove -= take
        }
      }
      lines.push({ pieces: current })
      current = carry
      used = current.reduce((sum, p) => sum + this.pieceWidth(p), 0)
    }
    for (const run of runs) {
      for (const ch of this.drawable(run.text)) {
        if (ch === ' ' && used === 0) continue
        const w = this.width(ch, run.bold)
        // Closing punctuation never starts a line: one mark hangs into the margin instead (a
        // second would run on off the page).
        if (used + w > width && used > 0 && (!NO_LINE_START.has(ch) || used > width)) {
          breakLine()
          if (ch === ' ') continue
        }
        push(run, ch)
        used += w
      }
    }
    if (current.some((p) => p.text.trim())) lines.push({ pieces: current })
    return lines
  }

  private newPage(): void {
    this.doc.addPage('a4', 'portrait')
    this.y = this.frame.top
    this.pageOpen = true
  }

  private ensure(height: number): void {
    if (this.y + height > this.frame.bottom && this.y > this.frame.top + 0.1) this.newPage()
  }

  private ink: Rgb = INK
  /** Where the last paragraph and the last title began (on their page). */
  private paragraphTop = 0
  private titleTop = 0

  private color(rgb: Rgb): void {
    this.ink = rgb
    this.doc.setTextColor(rgb[0], rgb[1], rgb[2])
  }

  private drawLine(line: Line, x: number, baseline: number): void {
    let cursor = x
    for (const piece of line.pieces) {
      if (!piece.text) continue
      this.useFont(Boolean(piece.latin), Boolean(piece.bold))
      if (piece.bold && !piece.latin) {
        // Bold Chinese: the glyphs stroked in their own colour around the fill.
        this.doc.setDrawColor(this.ink[0], this.ink[1], this.ink[2])
        this.doc.setLineWidth(this.fontSize * 0.012)
        this.doc.text(piece.text, cursor, baseline, { renderingMode: 'fillThenStroke' })
      } else {
        this.doc.text(piece.text, cursor, baseline)
      }
      cursor += this.pieceWidth(piece)
    }
  }

  /** A paragraph: kept on one page when short, else split between lines. */
  private paragraph(
    runs: Piece[],
    opts: {
      size?: number
      color?: Rgb
      indent?: number
      /** Room kept free at the right of every line (the seal beside a title). */
      right?: number
      before?: number
      after?: number
      keepWithNext?: number
    } = {},
  ): void {
    const size = opts.size ?? 12
    this.setSize(size)
    this.color(opts.color ?? INK)
    const indent = opts.indent ?? 0
    const lines = this.wrap(runs, this.frame.width - indent - (opts.right ?? 0))
    if (!lines.length) return
    const lh = this.lineHeight(size)
    const before = opts.before ?? 0
    const after = opts.after ?? size * PT * 0.5
    const whole = before + lines.length * lh + (opts.keepWithNext ?? 0)
    if (lines.length <= KEEP_TOGETHER_LINES) this.ensure(whole)
    else this.ensure(before + lh * 2)
    this.paragraphTop = this.y
    this.y += before
    for (const line of lines) {
      if (this.y + lh > this.frame.bottom) {
        this.newPage()
        this.setSize(size)
        this.color(opts.color ?? INK)
      }
      this.drawLine(line, this.frame.left + indent, this.y + size * PT * 1.15)
      this.y += lh
    }
    this.y += after
  }

  /** One record: its time in a left column, its text, tags and minutes wrapped to the right. */
  private recordRow(item: Extract<Item, { kind: 'record' }>): void {
    const size = 10.5
    const column = this.layout.kind === 'imprint' ? 28 : 46
    this.setSize(size)
    const runs: Piece[] = [{ text: item.content }]
    if (item.tags.length) runs.push({ text: `  ${item.tags.join(' ')}`, italic: true })
    if (item.minutes) runs.push({ text: `  ${item.minutes}`, italic: true })
    const lines = this.wrap(runs, this.frame.width - column)
    const lh = this.lineHeight(size, 1.55)
    this.ensure(Math.min(lines.length, KEEP_TOGETHER_LINES) * lh)
    const baseline = () => this.y + size * PT * 1.15
    this.color(this.layout.kind === 'imprint' ? BRONZE : INK)
    this.mixed(item.time, this.frame.left, baseline(), { bold: true })
    for (const [index, line] of (lines.length ? lines : [{ pieces: [] }]).entries()) {
      if (index > 0 && this.y + lh > this.frame.bottom) {
        this.newPage()
        this.setSize(size)
      }
      // Tags and minutes (the italic pieces) are drawn in the muted accent.
      for (const piece of line.pieces) piece.bold = false
      let x = this.frame.left + column
      for (const piece of line.pieces) {
        this.color(piece.italic ? this.accent : INK)
        this.drawLine({ pieces: [piece] }, x, baseline())
        x += this.pieceWidth(piece)
      }
      this.y += lh
    }
    this.y += 0.8
  }

  private rule(rgb: Rgb): void {
    this.ensure(4)
    this.doc.setDrawColor(rgb[0], rgb[1], rgb[2])
    this.doc.setLineWidth(0.3)
    this.doc.line(this.frame.left, this.y + 2, this.frame.left + this.frame.width, this.y + 2)
    this.y += 5
  }

  private item(item: Item, next: Item | undefined): void {
    const keepNext = next ? this.lineHeight(12) * 2 : 0
    switch (item.kind) {
      case 'title':
        this.paragraph([{ text: item.text, bold: true }], { size: 20, after: 3 })
        break
      case 'heading':
        this.paragraph([{ text: item.text, bold: true }], {
          size: 17,
          before: 2,
          after: 2,
          keepWithNext: keepNext,
          // A title followed by its seal leaves the seal's corner free, however long it runs.
          right: next?.kind === 'stamp' ? SEAL_ROOM : 0,
        })
        this.titleTop = this.paragraphTop
        break
      case 'subheading':
        this.paragraph([{ text: item.text, bold: true }], {
          size: 13,
          color: this.accent,
          before: 4,
          after: 1,
          keepWithNext: keepNext,
        })
        break
      case 'meta':
      case 'muted':
        this.paragraph([{ text: item.text }], { size: 10, color: MUTED, after: 1 })
        break
      case 'brand': {
        this.setSize(8)
        this.ensure(6)
        this.color(BRONZE)
        this.mixed(item.left, this.frame.left, this.y + 3)
        if (item.right)
          this.mixed(item.right, this.frame.left + this.frame.width, this.y + 3, { align: 'right' })
        this.y += 7
        break
      }
      case 'stamp': {
        // The seal sits at the right of the title above it, tilted 5° to the left.
        const size = 15
        this.setSize(size)
        const text = this.drawable(item.text)
        const w = this.pieceWidth({ text }) + 6
        const h = 9
        const cx = this.frame.left + this.frame.width - w / 2
        const cy = Math.max(this.frame.top, this.titleTop) + h / 2
        const angle = (5 * Math.PI) / 180
        const at = (dx: number, dy: number): [number, number] => [
          cx + dx * Math.cos(angle) + dy * Math.sin(angle),
          cy - dx * Math.sin(angle) + dy * Math.cos(angle),
        ]
        const corners = [at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)]
        this.doc.setDrawColor(STAMP[0], STAMP[1], STAMP[2])
        this.doc.setLineWidth(0.7)
        corners.forEach((corner, i) => {
          const next = corners[(i + 1) % 4]
          this.doc.line(corner[0], corner[1], next[0], next[1])
        })
        this.color(STAMP)
        this.useFont(false, false)
        const [tx, ty] = at(-w / 2 + 3, h / 2 - 2.4)
        this.doc.text(text, tx, ty, { angle: 5 })
        break
      }
      case 'rule':
        this.rule(this.layout.kind === 'imprint' ? [226, 219, 209] : BLUE)
        break
      case 'text': {
        if (item.level) {
          const size = Math.max(12, 18 - item.level * 1.5)
          this.paragraph(item.runs, { size, before: 2, after: 1.5, keepWithNext: keepNext })
        } else {
          const runs: Piece[] = item.bullet ? [{ text: '• ' }, ...item.runs] : item.runs
          this.paragraph(runs, {
            color: item.quote ? MUTED : INK,
            indent: item.quote ? 6 : item.bullet ? 3 : 0,
            after: 2,
          })
        }
        break
      }
      case 'record':
        this.recordRow(item)
        break
      case 'image': {
        const image = this.images.get(item.src)
        if (!image) {
          this.paragraph([{ text: `[${item.alt}] ${item.src}` }], { size: 9, color: MUTED })
          break
        }
        // Full width at most, and never taller than a page.
        const pageHeight = this.frame.bottom - this.frame.top
        let width = Math.min(this.frame.width, image.width * 0.2)
        let height = (width * image.height) / image.width
        if (height > pageHeight) {
          height = pageHeight
          width = (height * image.width) / image.height
        }
        this.ensure(height + 2)
        this.doc.addImage(image.bytes, 'JPEG', this.frame.left, this.y + 1, width, height, undefined, 'FAST')
        this.y += height + 3
        break
      }
      case 'footer': {
        this.ensure(12)
        this.y += 6
        this.setSize(9)
        this.color([163, 154, 144])
        this.mixed(item.left, this.frame.left, this.y + 3)
        this.mixed(item.right, this.frame.left + this.frame.width, this.y + 3, { align: 'right' })
        this.y += 6
        break
      }
      case 'spacer':
        this.y += item.size
        break
      case 'center': {
        const size = item.size ?? 12
        this.setSize(size)
        this.color(item.size && item.size >= 20 ? INK : MUTED)
        this.mixed(item.text, PAGE_W / 2, this.y + size * PT * 1.2, { align: 'center' })
        this.y += this.lineHeight(size, 1.9)
        break
      }
    }
  }

  private footers(): void {
    const count = this.doc.getNumberOfPages()
    for (let page = 1; page <= count; page += 1) {
      this.doc.setPage(page)
      this.doc.setDrawColor(226, 219, 209)
      this.doc.setLineWidth(0.2)
      this.doc.line(18, 283, 192, 283)
      this.useFont(true, false)
      this.doc.setFontSize(7)
      this.doc.setTextColor(151, 141, 128)
      this.doc.text(this.layout.kind === 'imprint' ? 'VELMORIA IMPRINT' : 'VELMORIA REPORT', 18, 288)
      this.doc.text(`${page} / ${count}`, 192, 288, { align: 'right' })
    }
  }

  async write(options: Options): Promise<Blob> {
    const sections = this.layout.sections
    for (const [index, section] of sections.entries()) {
      if (options.signal?.aborted) throw new ExportCancelled()
      if (index > 0 && this.pageOpen) this.newPage()
      if (section.cover) {
        // The cover lies on warm paper.
        this.doc.setFillColor(250, 247, 242)
        this.doc.rect(0, 0, PAGE_W, PAGE_H, 'F')
        this.y = this.frame.top + 70
      }
      section.items.forEach((item, i) => this.item(item, section.items[i + 1]))
      this.pageOpen = true
      if (index % 20 === 19) {
        options.onProgress?.(index / sections.length)
        // Let the page draw the progress and take a cancel press.
        await new Promise((resolve) => setTimeout(resolve, 0))
      }
    }
    if (options.signal?.aborted) throw new ExportCancelled()
    this.footers()
    this.doc.setProperties({
      title: this.layout.title,
      subject: this.layout.kind === 'imprint' ? '栗舟印记导出' : '时间记录与复盘导出',
      author: 'Velmoria',
      creator: 'Velmoria',
    })
    return this.doc.output('blob')
  }
}

export async function layoutToPdf(layout: Layout, font: Uint8Array, options: Options = {}): Promise<Blob> {
  return new Writer(font, layout, options.images).write(options)
}

export type { Run }
