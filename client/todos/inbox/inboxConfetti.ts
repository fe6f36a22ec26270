/** Confetti at the pointer when an inbox todo is completed; nothing where motion is reduced. */
const CONFETTI_COLOURS = [
  '#f59e0b',
  '#10b981',
  '#3b82f6',
  '#8b5cf6',
  '#ef4444',
  '#06b6d4',
  '#f97316',
  '#ec4899',
]
export function confettiAt(x: number, y: number): void {
  if (typeof document === 'undefined' || window.matchMedia?.('(prefers-reduced-motion: reduce)').matches)
    return
  for (let index = 0; index < 22; index += 1) {
    const piece = document.createElement('span')
    const size = 4 + Math.random() * 7
    const angle = Math.random() * Math.PI * 2
    const distance = 70 + Math.random() * 130
    const duration = 550 + Math.random() * 450
    const spin = (Math.random() * 2 - 1) * 360
    Object.assign(piece.style, {
      position: 'fixed',
      left: `${x}px`,
      top: `${y}px`,
      width: `${size}px`,
      height: `${size}px`,
      borderRadius: Math.random() < 0.5 ? '50%' : '1px',
      background: CONFETTI_COLOURS[index % CONFETTI_COLOURS.length],
      pointerEvents: 'none',
      zIndex: '3000',
    })
    piece.setAttribute('aria-hidden', 'true')
    document.body.appendChild(piece)
    const dx = Math.cos(angle) * distance
    const dy = Math.sin(angle) * distance
    const frames = [0, 0.25, 0.5, 0.75, 1].map((step) => ({
      transform: `translate(${dx * step}px, ${dy * step - 110 * step + 400 * step * step}px) rotate(${spin * step}deg)`,
      opacity: String((1 - step) ** 2),
    }))
    const animation = piece.animate?.(frames, { duration, easing: 'linear' })
    if (animation) animation.onfinish = () => piece.remove()
    else piece.remove()
  }
}
