/**
 * One day's entry as a tall picture card (1080 pixels wide, at least 9:16): the date, the text of
 * the entry wrapped character by character, and the product's mark at the foot.
 */
import { sanitizeHtml } from '@/core/html/sanitizeHtml'

export interface CardTheme {
  id: string
  name: string
  /** Paints the background over the whole card. */
  paint(ctx: CanvasRenderingContext2D, width: number, height: number): void
  text: string
  date: string
  rule: string
  footer: string
}

export const CARD_WIDTH = 1080
export const CARD_MIN_HEIGHT = 1920
const SIDE = 86
const TEXT_WIDTH = 908
const TEXT_TOP = 268
const FOOT = 240

function flat(color: string) {
  return (ctx: CanvasRenderingContext2D, w: number, h: number) => {
    ctx.fillStyle = color
    ctx.fillRect(0, 0, w, h)
  }
}

function vertical(from: string, to: string) {
  return (ctx: CanvasRenderingContext2D, w: number, h: number) => {
    const g = ctx.createLinearGradient(0, 0, 0, h)
    g.addColorStop(0, from)
    g.addColorStop(1, to)
    ctx.fillStyle = g
    ctx.fillRect(0, 0, w, h)
  }
}

export const CARD_THEMES: CardTheme[] = [
  {
    id: 'white',
    name: '简约白',
    paint: flat('#ffffff'),
    text: '#212529',
    date: '#6c757d',
    rule: '#dee2e6',
    footer: '#495057',
  },
  {
    id: 'night',
    name: '深色夜',
    paint: flat('#1a1a2e'),
    text: '#e9ecef',
    date: '#adb5bd',
    rule: '#3a3a5c',
    footer: '#ced4da',
  },
  {
    id: 'paper',
    name: '暖纸棕',
    paint: flat('#fdf8f0'),
    text: '#5c4033',
    date: '#8b6f5c',
    rule: '#e6d5c3',
    footer: '#6f5443',
  },
  {
    id: 'aurora',
    name: '极光紫',
    paint: vertical('#4c1d95', '#1e1b4b'),
    text: '#ede9fe',
    date: '#c4b5fd',
    rule: '#6d5bd0',
    footer: '#ddd6fe',
  },
  {
    id: 'ocean',
    name: '海洋蓝',
    paint: vertical('#0c4a6e', '#0f172a'),
    text: '#e0f2fe',
    date: '#7dd3fc',
    rule: '#1e6a94',
    footer: '#bae6fd',
  },
  {
    id: 'grid',
    name: '网格纸',
    paint(ctx, w, h) {
      ctx.fillStyle = '#f7f6f3'
      ctx.fillRect(0, 0, w, h)
      ctx.strokeStyle = 'rgba(0, 0, 0, 0.07)'
      ctx.lineWidth = 1
      ctx.beginPath()
      for (let x = 60; x < w; x += 60) {
        ctx.moveTo(x + 0.5, 0)
        ctx.lineTo(x + 0.5, h)
      }
      for (let y = 60; y < h; y += 60) {
        ctx.moveTo(0, y + 0.5)
        ctx.lineTo(w, y + 0.5)
      }
      ctx.stroke()
    },
    text: '#1a1a1a',
    date: '#6b6b6b',
    rule: '#cfcac0',
    footer: '#3a3a3a',
  },
  {
    id: 'neon',
    name: '霓虹渐变',
    paint(ctx, w, h) {
      const g = ctx.createLinearGradient(0, 0, w, h)
      g.addColorStop(0, '#0f0020')
      g.addColorStop(0.45, '#5b0099')
      g.addColorStop(1, '#c2185b')
      ctx.fillStyle = g
      ctx.fillRect(0, 0, w, h)
      ctx.strokeStyle = 'rgba(255, 255, 255, 0.04)'
      ctx.lineWidth = 2
      ctx.beginPath()
      for (let d = -h; d < w; d += 100) {
        ctx.moveTo(d, 0)
        ctx.lineTo(d + h, h)
      }
      ctx.stroke()
    },
    text: '#ffffff',
    date: '#f8bbd0',
    rule: 'rgba(255, 255, 255, 0.35)',
    footer: '#fce4ec',
  },
]

/** The entry's text: line ends for breaks and block ends, the rest of the markup dropped. */
export function cardText(html: string): string {
  // Sanitised first: the text of a script or style block is no part of the entry.
  const marked = sanitizeHtml(html)
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<\/(p|div|h[1-6]|li)>/gi, '\n')
    .replace(/<li[^>]*>/gi, '')
  const doc = new DOMParser().parseFromString(`<body>${marked}</body>`, 'text/html')
  return (doc.body.textContent ?? '').replace(/\n{3,}/g, '\n\n').trim()
}

export function cardType(text: string): { size: number; line: number } {
  const length = [...text].length
  if (length <= 80) return { size: 54, line: 90 }
  if (length <= 200) return { size: 46, line: 76 }
  return { size: 38, line: 64 }
}

const SERIF = '"Noto Serif CJK SC", "Songti SC", serif'
const SANS = '"Noto Sans CJK SC", "PingFang SC", sans-serif'

/** Each paragraph's lines, wrapped character by character at the text width. */
export function wrapParagraphs(ctx: CanvasRenderingContext2D, text: string, size: number): string[][] {
  ctx.font = `${size}px ${SERIF}`
  return text.split('\n').map((paragraph) => {
    const lines: string[] = []
    let line = ''
    for (const ch of paragraph) {
      if (line && ctx.measureText(line + ch).width > TEXT_WIDTH) {
        lines.push(line)
        line = ch
      } else line += ch
    }
    lines.push(line)
    return lines
  })
}

export function cardHeight(ctx: CanvasRenderingContext2D, text: string): number {
  if (!text) return CARD_MIN_HEIGHT
  const { size, line } = cardType(text)
  const paragraphs = wrapParagraphs(ctx, text, size)
  const lines = paragraphs.reduce((sum, p) => sum + p.length, 0)
  const textHeight = lines * line + Math.max(0, paragraphs.length - 1) * 0.3 * line
  return Math.max(CARD_MIN_HEIGHT, Math.ceil(TEXT_TOP + textHeight + FOOT + 60))
}

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六']

export function cardDate(date: string): string {
  const [y, m, d] = date.split('-').map(Number)
  const weekday = WEEKDAYS[new Date(Date.UTC(y, m - 1, d)).getUTCDay()]
  return `${y}年${m}月${d}日  ${weekday}`
}

export interface CardContent {
  date: string
  html: string
  host: string
  qr?: HTMLImageElement | null
}

/** Draws the card at `scale` (1 for the full-size PNG); returns its height in card pixels. */
export function drawCard(
  canvas: HTMLCanvasElement,
  content: CardContent,
  theme: CardTheme,
  scale = 1,
): number {
  const probe = canvas.getContext('2d')
  if (!probe) throw new Error('no canvas')
  const text = cardText(content.html)
  const height = cardHeight(probe, text)
  canvas.width = Math.round(CARD_WIDTH * scale)
  canvas.height = Math.round(height * scale)
  const ctx = canvas.getContext('2d')!
  ctx.setTransform(scale, 0, 0, scale, 0, 0)
  theme.paint(ctx, CARD_WIDTH, height)
  ctx.textBaseline = 'alphabetic'
  ctx.fillStyle = theme.date
  ctx.font = `300 41px ${SERIF}`
  ctx.fillText(cardDate(content.date), SIDE, 112)
  ctx.fillStyle = theme.rule
  ctx.fillRect(SIDE, 174, CARD_WIDTH - 2 * SIDE, 2)
  if (text) {
    const { size, line } = cardType(text)
    ctx.fillStyle = theme.text
    let y = TEXT_TOP + size
    for (const paragraph of wrapParagraphs(ctx, text, size)) {
      for (const row of paragraph) {
        ctx.fillText(row, SIDE, y)
        y += line
      }
      y += 0.35 * line
    }
  }
  const rule = height - FOOT
  ctx.fillStyle = theme.rule
  ctx.fillRect(SIDE, rule, CARD_WIDTH - 2 * SIDE, 2)
  ctx.fillStyle = theme.footer
  ctx.font = `bold 36px ${SERIF}`
  ctx.fillText('栗舟', SIDE, rule + 78)
  ctx.font = `300 25px ${SANS}`
  ctx.fillText(content.host, SIDE, rule + 120)
  if (content.qr) {
    const size = 112
    const x = CARD_WIDTH - SIDE - size
    const y = rule + 30
    ctx.fillStyle = '#ffffff'
    ctx.beginPath()
    ctx.roundRect(x - 8, y - 8, size + 16, size + 16, 10)
    ctx.fill()
    ctx.drawImage(content.qr, x, y, size, size)
    ctx.fillStyle = theme.footer
    ctx.font = `22px ${SANS}`
    ctx.textAlign = 'center'
    ctx.fillText('扫码访问', x + size / 2, y + size + 40)
    ctx.textAlign = 'left'
  }
  return height
}

export function cardFileName(date: string): string {
  return `栗舟_${date.replace(/-/g, '')}.png`
}
