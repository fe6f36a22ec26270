/**
 * Pictures are made smaller before upload: scaled to fit 2048 × 2048 and
 * encoded as JPEG, lowering the quality while the result is above 4 MB. The
 * smaller of the original and the best result is uploaded.
 */
const MAX_SIDE = 2048
const TARGET_BYTES = 4096 * 1024
const MAX_ENCODINGS = 8
const MIN_QUALITY = 0.3

/** The next quality to try after a result of `size` bytes. */
export function nextQuality(quality: number, size: number): number {
  return Math.max(MIN_QUALITY, quality * (size > 2 * TARGET_BYTES ? 0.7 : 0.85))
}

function encode(canvas: HTMLCanvasElement, quality: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality))
}

export async function compressImage(file: File): Promise<File> {
  try {
    const bitmap = await createImageBitmap(file)
    const ratio = Math.min(1, MAX_SIDE / bitmap.width, MAX_SIDE / bitmap.height)
    const canvas = document.createElement('canvas')
    canvas.width = Math.max(1, Math.round(bitmap.width * ratio))
    canvas.height = Math.max(1, Math.round(bitmap.height * ratio))
    const context = canvas.getContext('2d')
    if (!context) return file
    context.fillStyle = '#fff'
    context.fillRect(0, 0, canvas.width, canvas.height)
    context.drawImage(bitmap, 0, 0, canvas.width, canvas.height)
    bitmap.close()
    let quality = 0.92
    let best: Blob | null = null
    for (let i = 0; i < MAX_ENCODINGS; i += 1) {
      const blob = await encode(canvas, quality)
      if (!blob) break
      if (!best || blob.size < best.size) best = blob
      if (blob.size <= TARGET_BYTES || quality <= MIN_QUALITY) break
      quality = nextQuality(quality, blob.size)
    }
    if (!best || best.size >= file.size) return file
    const name = file.name.replace(/\.[^.]+$/, '') + '.jpg'
    return new File([best], name, { type: 'image/jpeg' })
  } catch {
    return file
  }
}
