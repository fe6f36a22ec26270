import { describe, expect, it } from 'vitest'
import { checkImageCount, encodeWithinLimit, isImageFile, scaledSize } from './imageRules'

const KB = 1024
const blobOf = (size: number) => ({ size }) as Blob

/** An encoder whose output size follows `sizeAt(quality)`, recording every quality asked for. */
function encoder(sizeAt: (quality: number) => number) {
  const qualities: number[] = []
  const encode = (quality: number) => {
    qualities.push(quality)
    return Promise.resolve(blobOf(sizeAt(quality)))
  }
  return { encode, qualities }
}

describe('encoding an image within the upload limit', () => {
  it('keeps the first result when it already fits', async () => {
    const { encode, qualities } = encoder(() => 900 * KB)
    const result = await encodeWithinLimit(blobOf(3000 * KB), encode)
    expect(result.size).toBe(900 * KB)
    expect(qualities).toEqual([0.92])
  })

  it('lowers the quality by 0.7 above twice the limit and by 0.85 above the limit', async () => {
    const sizes = [10, 7, 5, 3].map((mb) => mb * KB * KB)
    const qualities: number[] = []
    await encodeWithinLimit(blobOf(50 * KB * KB), (quality) => {
      qualities.push(quality)
      return Promise.resolve(blobOf(sizes[qualities.length - 1]))
    })
    const expected = [0.92, 0.92 * 0.7, 0.92 * 0.7 * 0.85, 0.92 * 0.7 * 0.85 * 0.85]
    expect(qualities).toHaveLength(expected.length)
    expected.forEach((quality, index) => expect(qualities[index]).toBeCloseTo(quality, 10))
  })

  it('never goes below quality 0.3 and stops after eight retries', async () => {
    const { encode, qualities } = encoder(() => 20 * KB * KB)
    await encodeWithinLimit(blobOf(30 * KB * KB), encode)
    expect(qualities).toHaveLength(9)
    expect(Math.min(...qualities)).toBe(0.3)
    expect(qualities.slice(-3)).toEqual([0.3, 0.3, 0.3])
  })

  it('uses the smallest result, not the last one', async () => {
    const sizes = [12, 9, 9.5, 8.8, 9, 9, 9, 9, 9].map((mb) => mb * KB * KB)
    let call = 0
    const result = await encodeWithinLimit(blobOf(40 * KB * KB), () => Promise.resolve(blobOf(sizes[call++])))
    expect(result.size).toBe(8.8 * KB * KB)
  })

  it('sends the original when no result is smaller than it', async () => {
    const original = blobOf(200 * KB)
    const { encode } = encoder(() => 260 * KB)
    expect(await encodeWithinLimit(original, encode)).toBe(original)
  })
})

describe('image rules', () => {
  it.each([
    [4000, 3000, { width: 2048, height: 1536 }],
    [1000, 5000, { width: 410, height: 2048 }],
    [2048, 100, { width: 2048, height: 100 }],
    [800, 600, { width: 800, height: 600 }],
  ])('scales %ix%i so the longer side is at most 2048', (width, height, expected) => {
    expect(scaledSize(width, height)).toEqual(expected)
  })

  it.each([
    ['room for all', 2, 4, false, null],
    ['filling the last place', 5, 1, false, null],
    ['one too many picked', 5, 2, false, { kind: 'full' }],
    ['pasting 3 beside 5', 5, 3, true, { kind: 'pasteTooMany', current: 5, paste: 3 }],
    ['pasting into a full box', 6, 1, true, { kind: 'pasteTooMany', current: 6, paste: 1 }],
  ])('%s', (_name, current, adding, pasted, expected) => {
    expect(checkImageCount(current, adding, pasted)).toEqual(expected)
  })

  it.each([
    ['image/png', true],
    ['image/jpeg', true],
    ['IMAGE/WEBP', true],
    ['application/pdf', false],
    ['', false],
  ])('a file of type %j is an image: %s', (type, expected) => {
    expect(isImageFile({ type })).toBe(expected)
  })
})
