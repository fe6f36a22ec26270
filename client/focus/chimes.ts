// Chimes at the ends of focus phases, synthesised into one mono buffer per chime (cached) at the
// output's own sample rate. The output is unlocked by a silent sound on the user's start click,
// since browsers keep audio locked until a gesture.

export type ChimeId = 'crystal' | 'ping' | 'chime' | 'triangle' | 'alert' | 'warm'
export const CHIME_IDS: readonly ChimeId[] = ['crystal', 'ping', 'chime', 'triangle', 'alert', 'warm']
export const SOUND_KEY = 'qz_focus_sound'
export const MUTE_KEY = 'qz_focus_mute'

const TAU = 2 * Math.PI
const sin = (hz: number, t: number) => Math.sin(TAU * hz * t)

/** The signal of a chime at t seconds. */
export function chimeSample(id: ChimeId, t: number): number {
  switch (id) {
    case 'crystal':
      return (0.7 * sin(1047, t) + 0.3 * sin(1976, t)) * Math.exp(-2.2 * t) * 0.65
    case 'ping':
      return sin(2637, t) * Math.exp(-4 * t) * 0.7
    case 'chime': {
      let v = sin(2637, t) * Math.exp(-3.2 * t) * 0.6
      if (t >= 0.45) {
        const u = t - 0.45
        v += sin(3520, u) * Math.exp(-3.2 * u) * 0.6
      }
      return v
    }
    case 'triangle':
      return (0.75 * sin(3520, t) + 0.25 * sin(4186, t)) * Math.exp(-1.2 * t) * 0.55
    case 'alert': {
      const note = Math.min(2, Math.floor(t / 0.4))
      const u = t - note * 0.4
      return sin([1760, 2093, 2637][note], u) * Math.exp(-5 * u) * 0.7
    }
    case 'warm':
      return (0.6 * sin(1047, t) + 0.4 * sin(2093, t)) * Math.exp(-1.8 * t) * 0.6
  }
}

export function chimeSeconds(id: ChimeId): number {
  return id === 'alert' ? 1.2 : 1.5
}

export function chimeSamples(id: ChimeId, sampleRate: number): Float32Array {
  const out = new Float32Array(Math.round(chimeSeconds(id) * sampleRate))
  for (let i = 0; i < out.length; i += 1) out[i] = chimeSample(id, i / sampleRate)
  return out
}

export function chosenChime(): ChimeId {
  try {
    const id = localStorage.getItem(SOUND_KEY)
    return CHIME_IDS.includes(id as ChimeId) ? (id as ChimeId) : 'crystal'
  } catch {
    return 'crystal'
  }
}

export function isMuted(): boolean {
  try {
    return localStorage.getItem(MUTE_KEY) === '1'
  } catch {
    return false
  }
}

export type ChimeFailure = 'unsupported' | 'locked' | 'failed'

let context: AudioContext | null = null
const buffers = new Map<ChimeId, AudioBuffer>()

function audio(): AudioContext | null {
  if (context) return context
  const Ctor = (globalThis as { AudioContext?: typeof AudioContext }).AudioContext
  if (!Ctor) return null
  try {
    context = new Ctor()
  } catch {
    return null
  }
  return context
}

async function running(ctx: AudioContext): Promise<boolean> {
  if (ctx.state === 'running') return true
  try {
    await Promise.race([ctx.resume(), new Promise((resolve) => setTimeout(resolve, 2000))])
  } catch {
    return false
  }
  return (ctx.state as string) === 'running'
}

/** Called from the user's start click: plays one silent sample so later chimes may sound. */
export function unlockAudio(): void {
  const ctx = audio()
  if (!ctx) return
  try {
    const source = ctx.createBufferSource()
    source.buffer = ctx.createBuffer(1, 1, ctx.sampleRate)
    source.connect(ctx.destination)
    source.start()
    void ctx.resume()
  } catch {
    // a chime later will say why it cannot sound
  }
}

export async function playChime(id: ChimeId = chosenChime()): Promise<ChimeFailure | null> {
  const ctx = audio()
  if (!ctx) return 'unsupported'
  if (!(await running(ctx))) return 'locked'
  try {
    let buffer = buffers.get(id)
    if (!buffer) {
      buffer = ctx.createBuffer(1, Math.round(chimeSeconds(id) * ctx.sampleRate), ctx.sampleRate)
      buffer.copyToChannel(chimeSamples(id, ctx.sampleRate) as Float32Array<ArrayBuffer>, 0)
      buffers.set(id, buffer)
    }
    const source = ctx.createBufferSource()
    source.buffer = buffer
    source.connect(ctx.destination)
    source.start()
    return null
  } catch {
    return 'failed'
  }
}
