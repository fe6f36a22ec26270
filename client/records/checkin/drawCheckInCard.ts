// The check-in share card (900 × 1320), drawn in the page. Its "photos" are painted scenes.
import { SHARE_ADDRESS, drawQrCode, roundedRect } from '../share/canvasImage'

export const CARD_WIDTH = 900
export const CARD_HEIGHT = 1320
export const CARD_SCENES = [
  '晨湖微光',
  '海边日出',
  '林间晨光',
  '草地初晴',
  '晨跑时刻',
  '山间小路',
  '窗边晨光',
] as const

const SKIES: [string, string, string][] = [
  ['#fde68a', '#93c5fd', '#1e3a8a'],
  ['#fb923c', '#fcd34d', '#0e7490'],
  ['#bbf7d0', '#4ade80', '#14532d'],
  ['#e0f2fe', '#a7f3d0', '#65a30d'],
  ['#fecaca', '#fdba74', '#7c2d12'],
  ['#e9d5ff', '#a5b4fc', '#334155'],
  ['#fef3c7', '#fde68a', '#92400e'],
]

/** Another scene than `current`, chosen at random. */
export function otherScene(current: number, random: () => number = Math.random): number {
  const pick = Math.floor(random() * (CARD_SCENES.length - 1))
  return pick >= current ? pick + 1 : pick
}

export interface CardText {
  title: string
  date: string
  time: string
  timeLabel: string
  streak: number
  total: number
  labels: {
    streak: string
    total: string
    days: string
    line1: string
    line2: string
    product: string
    tagline: string
    scan: string
    note: string
  }
}

const FONT = '"PingFang SC", "Noto Sans CJK SC", "Microsoft YaHei", system-ui, sans-serif'

function paintScene(ctx: CanvasRenderingContext2D, scene: number) {
  const [top, middle, ground] = SKIES[scene % SKIES.length]
  const sky = ctx.createLinearGradient(0, 0, 0, CARD_HEIGHT)
  sky.addColorStop(0, top)
  sky.addColorStop(0.55, middle)
  sky.addColorStop(1, ground)
  ctx.fillStyle = sky
  ctx.fillRect(0, 0, CARD_WIDTH, CARD_HEIGHT)
  ctx.fillStyle = 'rgba(255, 255, 255, 0.55)'
  ctx.beginPath()
  ctx.arc(680, 420, 110, 0, Math.PI * 2)
  ctx.fill()
  ctx.fillStyle = 'rgba(0, 0, 0, 0.18)'
  ctx.beginPath()
  ctx.moveTo(0, 900)
  ctx.quadraticCurveTo(260, 760, 520, 880)
  ctx.quadraticCurveTo(720, 960, CARD_WIDTH, 820)
  ctx.lineTo(CARD_WIDTH, CARD_HEIGHT)
  ctx.lineTo(0, CARD_HEIGHT)
  ctx.fill()
  // The light wash over the upper part keeps the text readable on any scene.
  const wash = ctx.createLinearGradient(0, 0, 0, 1050)
  wash.addColorStop(0, 'rgba(255, 255, 255, 0.78)')
  wash.addColorStop(1, 'rgba(255, 255, 255, 0.2)')
  ctx.fillStyle = wash
  ctx.fillRect(0, 0, CARD_WIDTH, 1050)
}

export function drawCheckInCard(canvas: HTMLCanvasElement, scene: number, text: CardText): void {
  canvas.width = CARD_WIDTH
  canvas.height = CARD_HEIGHT
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no canvas')
  paintScene(ctx, scene)
  ctx.textAlign = 'left'
  ctx.fillStyle = '#1f2937'
  ctx.font = `600 30px ${FONT}`
  ctx.fillText(text.labels.product, 70, 100)
  ctx.font = `bold 64px ${FONT}`
  ctx.fillText(text.title, 70, 210)
  ctx.font = `32px ${FONT}`
  ctx.fillStyle = '#374151'
  ctx.fillText(text.date, 70, 270)
  ctx.font = `bold 150px ${FONT}`
  ctx.fillStyle = '#111827'
  ctx.fillText(text.time, 62, 450)
  ctx.font = `30px ${FONT}`
  ctx.fillStyle = '#4b5563'
  ctx.fillText(text.timeLabel, 70, 505)
  ctx.font = `36px ${FONT}`
  ctx.fillStyle = '#1f2937'
  ctx.fillText(text.labels.line1, 70, 610)
  ctx.font = `28px ${FONT}`
  ctx.fillStyle = '#374151'
  ctx.fillText(text.labels.line2, 70, 660)

  ctx.fillStyle = 'rgba(255, 255, 255, 0.82)'
  roundedRect(ctx, 70, 730, CARD_WIDTH - 140, 170, 24)
  ctx.fill()
  ctx.fillStyle = '#111827'
  ctx.textAlign = 'center'
  for (const [i, value, label] of [
    [0, text.streak, text.labels.streak],
    [1, text.total, text.labels.total],
  ] as const) {
    const x = 70 + (CARD_WIDTH - 140) * (i === 0 ? 0.25 : 0.75)
    ctx.font = `bold 64px ${FONT}`
    ctx.fillText(`${value}`, x - 24, 830)
    ctx.font = `26px ${FONT}`
    ctx.fillText(text.labels.days, x + 40, 830)
    ctx.fillStyle = '#4b5563'
    ctx.fillText(label, x, 875)
    ctx.fillStyle = '#111827'
  }

  ctx.fillStyle = 'rgba(255, 255, 255, 0.92)'
  ctx.fillRect(0, 1080, CARD_WIDTH, CARD_HEIGHT - 1080)
  ctx.textAlign = 'left'
  ctx.fillStyle = '#111827'
  ctx.font = `bold 34px ${FONT}`
  ctx.fillText(text.labels.product, 70, 1140)
  ctx.font = `24px ${FONT}`
  ctx.fillStyle = '#4b5563'
  ctx.fillText(text.labels.tagline, 70, 1182)
  ctx.fillText(text.labels.scan, 70, 1220)
  ctx.fillText(SHARE_ADDRESS.replace(/^https?:\/\//, ''), 70, 1256)
  ctx.font = `20px ${FONT}`
  ctx.fillStyle = '#9ca3af'
  ctx.fillText(text.labels.note, 70, 1292)
  drawQrCode(ctx, SHARE_ADDRESS, CARD_WIDTH - 70 - 170, 1110, 170)
}
