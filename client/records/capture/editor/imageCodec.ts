// Scales a picked or pasted image and encodes it as JPEG in the browser before it is uploaded.

import { encodeWithinLimit, scaledSize } from './imageRules'

async function decode(file: Blob): Promise<CanvasImageSource & { width: number; height: number }> {
  if (typeof createImageBitmap === 'function') return createImageBitmap(file)
  const url = URL.createObjectURL(file)
  try {
    const image = new Image()
    image.src = url
    await image.decode()
    return image
  } finally {
    URL.revokeObjectURL(url)
  }
}

function jpegName(name: string): string {
  const base = name.replace(/\.[^./\\]*$/, '') || 'image'
  return `${base}.jpg`
}

/** The file to upload: a smaller JPEG when one can be made, else the file itself. */
export async function prepareImage(file: File): Promise<File> {
  let source: CanvasImageSource & { width: number; height: number }
  try {
    source = await decode(file)
  } catch {
    // A format this browser cannot draw still goes up as it is; the service decides on it.
    return file
  }
  const size = scaledSize(source.width, source.height)
  const canvas = document.createElement('canvas')
  canvas.width = size.width
  canvas.height = size.height
  const context = canvas.getContext('2d')
  if (!context) return file
  // JPEG has no transparency; transparent pixels would otherwise turn black.
  context.fillStyle = '#fff'
  context.fillRect(0, 0, size.width, size.height)
  context.drawImage(source, 0, 0, size.width, size.height)
  if ('close' in source && typeof source.close === 'function') source.close()

  const encode = (quality: number) =>
    new Promise<Blob>((resolve, reject) =>
      canvas.toBlob(
        (blob) => (blob ? resolve(blob) : reject(new Error('encode failed'))),
        'image/jpeg',
        quality,
      ),
    )
  try {
    const best = await encodeWithinLimit(file, encode)
    return best === file ? file : new File([best], jpegName(file.name), { type: 'image/jpeg' })
  } catch {
    return file
  }
}
