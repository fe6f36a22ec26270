/** Drawing of the sign-in page's decorative clock: flowing lines under an analogue face. */

export interface ClockColors {
  accent: string
  text: string
  muted: string
  faint: string
  surface: string
}

export function readClockColors(element: Element): ClockColors {
  const style = getComputedStyle(element)
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback
  return {
    accent: read('--vm-accent', '#b0702a'),
    text: read('--vm-text', '#1a1917'),
    muted: read('--vm-text-muted', '#6b6660'),
    faint: read('--vm-text-faint', '#98928a'),
    surface: read('--vm-surface-solid', '#fbfaf8'),
  }
}

function drawFlow(
  context: CanvasRenderingContext2D,
  width: number,
  height: number,
  ms: number,
  colors: ClockColors,
) {
  const phase = ms / 4000
  context.lineWidth = 1.2
  for (let line = 0; line < 14; line++) {
    const base = height * (0.18 + line * 0.05)
    context.beginPath()
    for (let x = 0; x <= width; x += 8) {
      const wave =
        Math.sin(x / 140 + phase + line * 0.45) * 18 + Math.sin(x / 61 - phase * 1.7 + line) * 6 * (line / 14)
      if (x === 0) context.moveTo(x, base + wave)
      else context.lineTo(x, base + wave)
    }
    context.strokeStyle = line % 3 === 0 ? colors.accent : colors.faint
    context.globalAlpha = line % 3 === 0 ? 0.28 : 0.14
    context.stroke()
  }
  context.globalAlpha = 1
}

function hand(
  context: CanvasRenderingContext2D,
  angle: number,
  length: number,
  width: number,
  color: string,
) {
  context.beginPath()
  context.moveTo(-Math.sin(angle) * length * -0.14, Math.cos(angle) * length * 0.14)
  context.lineTo(Math.sin(angle) * length, -Math.cos(angle) * length)
  context.strokeStyle = color
  context.lineWidth = width
  context.lineCap = 'round'
  context.stroke()
}

export function drawClockScene(
  context: CanvasRenderingContext2D,
  width: number,
  height: number,
  ms: number,
  colors: ClockColors,
): void {
  context.clearRect(0, 0, width, height)
  drawFlow(context, width, height, ms, colors)

  const radius = Math.max(60, Math.min(width, height) * 0.26)
  context.save()
  context.translate(width / 2, height * 0.47)

  context.beginPath()
  context.arc(0, 0, radius, 0, Math.PI * 2)
  context.fillStyle = colors.surface
  context.globalAlpha = 0.82
  context.fill()
  context.globalAlpha = 1
  context.lineWidth = 1.5
  context.strokeStyle = colors.faint
  context.stroke()

  for (let tick = 0; tick < 60; tick++) {
    const angle = (tick / 60) * Math.PI * 2
    const major = tick % 5 === 0
    const inner = radius * (major ? 0.84 : 0.9)
    context.beginPath()
    context.moveTo(Math.sin(angle) * inner, -Math.cos(angle) * inner)
    context.lineTo(Math.sin(angle) * radius * 0.95, -Math.cos(angle) * radius * 0.95)
    context.strokeStyle = major ? colors.text : colors.faint
    context.lineWidth = major ? 2 : 1
    context.lineCap = 'round'
    context.stroke()
  }

  const at = new Date(ms)
  const seconds = at.getSeconds() + at.getMilliseconds() / 1000
  const minutes = at.getMinutes() + seconds / 60
  const hours = (at.getHours() % 12) + minutes / 60
  hand(context, (hours / 12) * Math.PI * 2, radius * 0.5, 4, colors.text)
  hand(context, (minutes / 60) * Math.PI * 2, radius * 0.72, 3, colors.text)
  hand(context, (seconds / 60) * Math.PI * 2, radius * 0.82, 1.5, colors.accent)

  context.beginPath()
  context.arc(0, 0, 4.5, 0, Math.PI * 2)
  context.fillStyle = colors.accent
  context.fill()
  context.restore()
}
