// Draws the day timeline picture onto a canvas (full size for the download, scaled for the preview).
import { SHARE_ADDRESS, drawQrCode, roundedRect, wrapByCharacter } from '../share/canvasImage'
import type { TimeRecord } from '../types'
import {
  FOOTER_HEIGHT,
  LINE_HEIGHT,
  MARGIN,
  PAGE_WIDTH,
  dateHeading,
  durationText,
  layoutDayImage,
  rangeLabel,
  recordMinutes,
  summaryLine,
  type DayImageTheme,
} from './dayImageLayout'

const FONT = '"PingFang SC", "Noto Sans CJK SC", "Microsoft YaHei", system-ui, sans-serif'

function paintBackground(ctx: CanvasRenderingContext2D, theme: DayImageTheme, height: number) {
  if (theme.pattern === 'neon') {
    const g = ctx.createLinearGradient(0, 0, PAGE_WIDTH, height)
    g.addColorStop(0, '#0f0020')
    g.addColorStop(0.45, '#5b0099')
    g.addColorStop(1, '#c2185b')
    ctx.fillStyle = g
    ctx.fillRect(0, 0, PAGE_WIDTH, height)
    ctx.strokeStyle = 'rgba(255, 255, 255, 0.04)'
    ctx.lineWidth = 2
    for (let x = -height; x < PAGE_WIDTH; x += 100) {
      ctx.beginPath()
      ctx.moveTo(x, height)
      ctx.lineTo(x + height, 0)
      ctx.stroke()
    }
    return
  }
  if (Array.isArray(theme.background)) {
    const g = ctx.createLinearGradient(0, 0, 0, height)
    g.addColorStop(0, theme.background[0])
    g.addColorStop(1, theme.background[1])
    ctx.fillStyle = g
  } else ctx.fillStyle = theme.background
  ctx.fillRect(0, 0, PAGE_WIDTH, height)
  if (theme.pattern === 'dots') {
    ctx.fillStyle = 'rgba(0, 0, 0, 0.07)'
    for (let y = 27; y < height; y += 54) {
      for (let x = 27; x < PAGE_WIDTH; x += 54) {
        ctx.beginPath()
        ctx.arc(x, y, 2.5, 0, Math.PI * 2)
        ctx.fill()
      }
    }
  }
}

function line(
  ctx: CanvasRenderingContext2D,
  y: number,
  from: number,
  to: number,
  width: number,
  color: string,
) {
  ctx.fillStyle = color
  ctx.fillRect(from, y - width / 2, to - from, width)
}

/** Draws the picture at `scale` (1 for the download) and returns its full-size height. */
export function drawDayImage(
  canvas: HTMLCanvasElement,
  date: string,
  records: readonly TimeRecord[],
  zone: string,
  theme: DayImageTheme,
  scale = 1,
): number {
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no canvas')
  ctx.font = `34px ${FONT}`
  const layout = layoutDayImage(records, (s) => ctx.measureText(s).width, wrapByCharacter)
  const height = layout.height
  canvas.width = Math.round(PAGE_WIDTH * scale)
  canvas.height = Math.round(height * scale)
  ctx.setTransform(scale, 0, 0, scale, 0, 0)
  ctx.textBaseline = 'alphabetic'
  paintBackground(ctx, theme, height)

  const right = PAGE_WIDTH - MARGIN
  ctx.textAlign = 'left'
  ctx.fillStyle = theme.date
  ctx.font = `300 41px ${FONT}`
  ctx.fillText(dateHeading(date), MARGIN, 118)
  ctx.fillStyle = theme.time
  ctx.font = `28px ${FONT}`
  ctx.fillText(summaryLine(records), MARGIN, 172)
  line(ctx, 210, MARGIN, right, 2, theme.lines)

  if (records.length === 0) {
    ctx.textAlign = 'center'
    ctx.fillStyle = theme.text
    ctx.font = `36px ${FONT}`
    ctx.fillText('今日暂无时间记录', PAGE_WIDTH / 2, 380)
    ctx.textAlign = 'left'
  }

  layout.blocks.forEach((block, index) => {
    let y = block.top + 24 + 28
    ctx.font = `28px ${FONT}`
    ctx.fillStyle = theme.time
    ctx.textAlign = 'left'
    ctx.fillText(rangeLabel(block.record, zone), MARGIN, y)
    ctx.textAlign = 'right'
    ctx.fillText(durationText(recordMinutes(block.record)), right, y)
    ctx.textAlign = 'left'
    y += 16
    ctx.font = `34px ${FONT}`
    ctx.fillStyle = theme.text
    for (const text of block.contentLines) {
      ctx.fillText(text, MARGIN, y + 40)
      y += LINE_HEIGHT
    }
    y += 4
    if (block.tags.length) {
      ctx.font = `26px ${FONT}`
      ctx.fillStyle = theme.tags
      ctx.fillText(block.tags.map((tag) => `#${tag}`).join('  '), MARGIN, y + 26)
      y += 26 + 14
    }
    y += 24
    if (index < layout.blocks.length - 1) line(ctx, y + 0.75, MARGIN + 30, right - 30, 1.5, theme.lines)
  })

  const footerTop = height - FOOTER_HEIGHT
  line(ctx, footerTop, MARGIN, right, 2, theme.lines)
  const qrSize = 112
  const qrX = right - qrSize
  const qrY = footerTop + 44
  ctx.fillStyle = '#ffffff'
  roundedRect(ctx, qrX - 8, qrY - 8, qrSize + 16, qrSize + 16, 10)
  ctx.fill()
  drawQrCode(ctx, SHARE_ADDRESS, qrX, qrY, qrSize)
  ctx.fillStyle = theme.footer
  ctx.font = `22px ${FONT}`
  ctx.textAlign = 'center'
  ctx.fillText('扫码访问', qrX + qrSize / 2, qrY + qrSize + 38)
  ctx.textAlign = 'left'
  ctx.font = `bold 36px ${FONT}`
  ctx.fillText('栗舟', MARGIN, footerTop + 78)
  ctx.font = `25px ${FONT}`
  ctx.fillText(SHARE_ADDRESS.replace(/^https?:\/\//, ''), MARGIN, footerTop + 120)
  return height
}
