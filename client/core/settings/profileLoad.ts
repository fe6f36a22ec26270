import { authApi } from '@/core/auth/api'
import type { User } from '@/core/auth/types'
import { refusalText } from '@/core/api/failureText'

// One /auth/me per account scope: the panels of the page that mount together share it.
let pending: { key: string; request: Promise<User> } | null = null

export function loadProfileOnce(userId: number, token: string): Promise<User> {
  const key = `${userId}:${token}`
  if (pending?.key === key) return pending.request
  const request = authApi.getMe().then((body) => {
    if (!body.success || !body.data?.user) throw new Error(refusalText(body) || '')
    return body.data.user
  })
  pending = { key, request }
  // Shared while in flight only: a later load reads the account afresh.
  const settle = () => {
    if (pending?.request === request) pending = null
  }
  request.then(settle, settle)
  return request
}

export function forgetProfileLoad(): void {
  pending = null
}
