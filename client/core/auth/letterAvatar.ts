import { getFullUrl } from '@/core/api/assetUrl'

interface AvatarUser {
  id?: unknown
  nickname?: unknown
  email?: unknown
  avatar?: unknown
}

const GRADIENTS: readonly (readonly [string, string])[] = [
  ['#667eea', '#764ba2'],
  ['#f093fb', '#f5576c'],
  ['#4facfe', '#00f2fe'],
  ['#43e97b', '#38f9d7'],
  ['#fa709a', '#fee140'],
  ['#a8edea', '#fed6e3'],
  ['#ff9a9e', '#fecfef'],
  ['#ffecd2', '#fcb69f'],
]

export function isDefaultAvatar(avatar: unknown): boolean {
  if (typeof avatar !== 'string' || avatar === '' || avatar === 'default') return true
  return avatar.startsWith('/avatars/default') || avatar.includes('data:image/svg+xml')
}

export function avatarLetter(user: AvatarUser | null | undefined): string {
  const source =
    typeof user?.nickname === 'string' && user.nickname !== ''
      ? user.nickname
      : typeof user?.email === 'string'
        ? user.email
        : ''
  let text = source.trim() || 'A'
  const at = text.indexOf('@')
  if (at >= 0) text = text.slice(0, at)
  const first = Array.from(text)[0] ?? ''
  if (/^[\u4e00-\u9fa5A-Za-z]$/.test(first)) return first.toUpperCase()
  if (/^[0-9]$/.test(first)) return first
  return 'A'
}

function gradientIndex(id: unknown): number {
  const numeric = typeof id === 'number' ? id : typeof id === 'string' && id.trim() !== '' ? Number(id) : NaN
  if (!Number.isFinite(numeric)) return 0
  return ((Math.trunc(numeric) % 8) + 8) % 8
}

/** The picture shown for a user without an uploaded avatar, as a data URI. */
export function letterAvatar(user: AvatarUser | null | undefined, size = 100): string {
  const [from, to] = GRADIENTS[gradientIndex(user?.id)]
  const fontSize = 40
  const idText = String(user?.id ?? '').replace(/[^A-Za-z0-9_-]/g, '')
  const gradientId = `gradient-${idText}`
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">` +
    `<defs><linearGradient id="${gradientId}" x1="0%" y1="0%" x2="100%" y2="100%">` +
    `<stop offset="0%" stop-color="${from}"/><stop offset="100%" stop-color="${to}"/></linearGradient></defs>` +
    `<circle cx="${size / 2}" cy="${size / 2}" r="${size / 2}" fill="url(#${gradientId})"/>` +
    `<text x="${size / 2}" y="${size / 2 + fontSize / 3}" text-anchor="middle" font-weight="bold" ` +
    `font-size="${fontSize}" font-family="Arial, sans-serif" fill="#ffffff">${avatarLetter(user)}</text></svg>`
  return `data:image/svg+xml,${encodeURIComponent(svg)}`
}

/** What every screen shows as the user's avatar. */
export function avatarSource(user: AvatarUser | null | undefined): string {
  const avatar = user?.avatar
  if (isDefaultAvatar(avatar)) return letterAvatar(user)
  const stored = avatar as string
  return stored.startsWith('/') ? getFullUrl(stored) : stored
}
