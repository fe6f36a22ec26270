// What an image must pass before it is attached to a capture: the count per save, its kind, and
// the size it is sent at. The encoder is handed in so that the quality steps run without a canvas.

import { MAX_CAPTURE_IMAGES } from '../saveRequest'

export const MAX_IMAGE_SIDE = 2048
export const IMAGE_SIZE_LIMIT = 4096 * 1024
export const START_QUALITY = 0.92
export const MIN_QUALITY = 0.3
export const MAX_RETRIES = 8

export type ImageLimitProblem = { kind: 'full' } | { kind: 'pasteTooMany'; current: number; paste: number }

/** Whether `adding` more images fit beside `current` ones; pasting names both counts. */
export function checkImageCount(current: number, adding: number, pasted: boolean): ImageLimitProblem | null {
  if (current + adding <= MAX_CAPTURE_IMAGES) return null
  return pasted ? { kind: 'pasteTooMany', current, paste: adding } : { kind: 'full' }
}

export function isImageFile(file: { type: string }): boolean {
  return /^image\//i.test(file.type)
}

/** Width and height scaled so that the longer side is at most `limit`. */
export function scaledSize(
  width: number,
  height: number,
  limit: number = MAX_IMAGE_SIDE,
): { width: number; height: number } {
  const longer = Math.max(width, height)
  if (longer <= limit) return { width, height }
  const factor = limit / longer
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) }
}

export type JpegEncoder = (quality: number) => Promise<Blob>

/**
 * Encodes at falling quality until the result fits the limit or the retries run out, and returns
 * the smallest result — or the original when no result is smaller than it.
 */
export async function encodeWithinLimit(original: Blob, encode: JpegEncoder): Promise<Blob> {
  let quality = START_QUALITY
  let latest = await encode(quality)
  let smallest = latest
  for (let retry = 0; retry < MAX_RETRIES && latest.size > IMAGE_SIZE_LIMIT; retry += 1) {
    const factor = latest.size > 2 * IMAGE_SIZE_LIMIT ? 0.7 : 0.85
    quality = Math.max(MIN_QUALITY, quality * factor)
    latest = await encode(quality)
    if (latest.size < smallest.size) smallest = latest
  }
  return smallest.size < original.size ? smallest : original
}
