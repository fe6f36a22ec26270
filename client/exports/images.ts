/**
 * The pictures of the review notes for the writers that embed them (Word, PDF): each address
 * read once, redrawn as a JPEG on white and no wider than 1600 pixels. A picture that cannot be
 * read within 30 seconds (or at all) is left out and the writers show its description instead.
 */
import type { Layout } from './layout'

export interface LoadedImage {
  bytes: Uint8Array
  width: number
  height: number
}

export type ImageLoader = (src: string, signal?: AbortSignal) => Promise<LoadedImage | null>

const TIMEOUT_MS = 30_000
const MAX_WIDTH = 1600

export const loadImage: ImageLoader = async (src, signal) => {
  const timeout = AbortSignal.timeout(TIMEOUT_MS)
  try {
    const reply = await fetch(src, {
      mode: 'cors',
      credentials: 'omit',
      signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
    })
    if (!reply.ok) return null
    const bitmap = await createImageBitmap(await reply.blob())
    const scale = Math.min(1, MAX_WIDTH / bitmap.width)
    const canvas = document.createElement('canvas')
    canvas.width = Math.max(1, Math.round(bitmap.width * scale))
    canvas.height = Math.max(1, Math.round(bitmap.height * scale))
    const ctx = canvas.getContext('2d')
    if (!ctx) return null
    ctx.fillStyle = '#ffffff'
    ctx.fillRect(0, 0, canvas.width, canvas.height)
    ctx.drawImage(bitmap, 0, 0, canvas.width, canvas.height)
    bitmap.close()
    const jpeg = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.9))
    if (!jpeg) return null
    return { bytes: new Uint8Array(await jpeg.arrayBuffer()), width: canvas.width, height: canvas.height }
  } catch {
    return null
  }
}

/** Reads every picture of the layout, four at a time. */
export async function layoutImages(
  layout: Layout,
  loader: ImageLoader,
  signal?: AbortSignal,
): Promise<Map<string, LoadedImage>> {
  const sources = [
    ...new Set(layout.sections.flatMap((s) => s.items.flatMap((i) => (i.kind === 'image' ? [i.src] : [])))),
  ]
  const found = new Map<string, LoadedImage>()
  for (let i = 0; i < sources.length; i += 4) {
    if (signal?.aborted) break
    const batch = sources.slice(i, i + 4)
    const loaded = await Promise.all(batch.map((src) => loader(src, signal)))
    batch.forEach((src, n) => {
      const image = loaded[n]
      if (image) found.set(src, image)
    })
  }
  return found
}
