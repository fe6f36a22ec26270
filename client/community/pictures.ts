/** What may be chosen for a post: at most five JPEG, PNG or WebP files, each up to 5 MB. */
export const MAX_PICTURES = 5
export const MAX_PICTURE_BYTES = 5 * 1024 * 1024
const ACCEPTED = new Set(['image/jpeg', 'image/png', 'image/webp'])
const ACCEPTED_NAME = /\.(jpe?g|png|webp)$/i

export type PictureRefusal = 'tooMany' | 'badFile'

/** Why adding `added` to `chosen` is refused, or null when all of them may be added. */
export function pictureRefusal(chosen: readonly File[], added: readonly File[]): PictureRefusal | null {
  if (chosen.length + added.length > MAX_PICTURES) return 'tooMany'
  for (const file of added) {
    const typeKnown = file.type ? ACCEPTED.has(file.type) : ACCEPTED_NAME.test(file.name)
    if (!typeKnown || file.size === 0 || file.size > MAX_PICTURE_BYTES) return 'badFile'
  }
  return null
}
