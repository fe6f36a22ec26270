/**
 * Puts the completion bursts on the page at the last pointer position (the window's centre after
 * a key press or without one). Nothing is drawn when the user asked for reduced motion.
 */
import { onBeforeUnmount, onMounted } from 'vue'
import {
  CELEBRATION_BURSTS,
  FADE_MS,
  REMOVE_AFTER_MS,
  SHRINK_MS,
  burstParticles,
  type Burst,
} from './celebration'

interface Point {
  x: number
  y: number
}

function drawBurst(burst: Burst, origin: Point): void {
  const layer = document.createElement('div')
  layer.className = 'vm-celebration'
  layer.setAttribute('aria-hidden', 'true')
  layer.style.cssText = 'position:fixed;inset:0;pointer-events:none;z-index:9999;overflow:hidden'
  for (const particle of burstParticles(burst)) {
    const dot = document.createElement('span')
    const half = particle.size / 2
    dot.style.cssText =
      `position:absolute;left:${origin.x - half}px;top:${origin.y - half}px;` +
      `width:${particle.size}px;height:${particle.size}px;border-radius:50%;background:${particle.colour}`
    layer.append(dot)
    // Flies out fast and then drifts while it keeps shrinking and turning to the end.
    const { dx, dy, turn } = particle
    dot.animate(
      [
        { transform: 'translate(0, 0) scale(1) rotate(0deg)' },
        {
          offset: 0.4,
          transform: `translate(${dx * 0.85}px, ${dy * 0.85}px) scale(0.7) rotate(${turn * 0.4}deg)`,
        },
        { transform: `translate(${dx}px, ${dy}px) scale(0) rotate(${turn}deg)` },
      ],
      { duration: SHRINK_MS, easing: 'ease-out', fill: 'forwards' },
    )
    dot.animate([{ opacity: 1 }, { opacity: 0 }], { duration: FADE_MS, easing: 'ease-in', fill: 'forwards' })
  }
  document.body.append(layer)
  window.setTimeout(() => layer.remove(), REMOVE_AFTER_MS)
}

/** `celebrate()` for a view: remembers where the pointer last went down or up while mounted. */
export function useCelebration(): { celebrate: () => void } {
  let pointer: Point | null = null
  const onPointer = (event: PointerEvent) => (pointer = { x: event.clientX, y: event.clientY })
  const onKey = () => (pointer = null)
  onMounted(() => {
    // Capture on the window: a drag library's own handlers at the document run after this one.
    window.addEventListener('pointerdown', onPointer, { capture: true, passive: true })
    window.addEventListener('pointerup', onPointer, { capture: true, passive: true })
    window.addEventListener('keydown', onKey, { capture: true, passive: true })
  })
  onBeforeUnmount(() => {
    window.removeEventListener('pointerdown', onPointer, { capture: true })
    window.removeEventListener('pointerup', onPointer, { capture: true })
    window.removeEventListener('keydown', onKey, { capture: true })
  })
  function celebrate(): void {
    if (window.matchMedia?.('(prefers-reduced-motion: reduce)').matches) return
    const origin = pointer ?? { x: window.innerWidth / 2, y: window.innerHeight / 2 }
    for (const burst of CELEBRATION_BURSTS) {
      if (burst.delay) window.setTimeout(() => drawBurst(burst, origin), burst.delay)
      else drawBurst(burst, origin)
    }
  }
  return { celebrate }
}
