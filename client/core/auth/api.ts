import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'
import type {
  Captcha,
  CreateTagReply,
  EmailVerificationReply,
  LoginCredentials,
  RegistrationMailReply,
  RegistrationRequest,
  SessionData,
  User,
} from './types'

function bearer(token: string | undefined) {
  return token ? { headers: { Authorization: `Bearer ${token}` } } : undefined
}

/** Session and account endpoints; every function returns the reply body unchanged. */
export const authApi = {
  login: (credentials: LoginCredentials): Promise<ApiEnvelope<SessionData>> =>
    apiClient.post('/auth/login', credentials),
  /** Ends the session of `token` on the service; the token is named, never read from storage. */
  logout: (token: string) => apiClient.post('/auth/logout', {}, bearer(token)),
  /** With a token, asks as that account (a saved one) instead of the current session. */
  getMe: (token?: string): Promise<ApiEnvelope<{ user: User }>> => apiClient.get('/auth/me', bearer(token)),
  /** `token` pins the save to the account that started it. */
  updateProfile: (changes: Partial<User>, token?: string): Promise<ApiEnvelope<{ user: User }>> =>
    apiClient.put('/auth/profile', changes, bearer(token)),
  createTag: (tagName: string, token?: string, color?: string): Promise<ApiEnvelope<CreateTagReply>> =>
    apiClient.post('/users/tags', color ? { tagName, color } : { tagName }, bearer(token)),
  updateTagColors: (
    tagColors: Record<string, string>,
  ): Promise<ApiEnvelope<{ tagColors: Record<string, string> }>> =>
    apiClient.put('/users/tag-colors', tagColors),
  deleteTagColor: (tag: string): Promise<ApiEnvelope<{ tagColors: Record<string, string> }>> =>
    apiClient.delete(`/users/tag-colors/${encodeURIComponent(tag)}`),
  changePassword: (body: { currentPassword: string; newPassword: string; confirmPassword: string }) =>
    apiClient.put('/auth/password', body),
  setPassword: (body: { password: string; confirmPassword: string }) =>
    apiClient.post('/auth/set-password', body),
  forgotPassword: (email: string): Promise<ApiEnvelope<{ message?: string }>> =>
    apiClient.post('/auth/forgot-password', { email }),
  resetPassword: (body: {
    token: string
    newPassword: string
    confirmPassword: string
  }): Promise<ApiEnvelope<{ message?: string }>> => apiClient.post('/auth/reset-password', body),
  verifyEmail: (token: string): Promise<ApiEnvelope<EmailVerificationReply>> =>
    apiClient.get('/auth/verify-email', { params: { token } }),
  resendEmailVerification: (email: string): Promise<ApiEnvelope<RegistrationMailReply>> =>
    apiClient.post('/auth/resend-email-verification', { email }),
  preRegister: (email: string): Promise<ApiEnvelope<RegistrationMailReply>> =>
    apiClient.post('/auth/pre-register', { email }),
  /** Verified only for the holder of the address's current ticket. */
  checkEmailVerification: (email: string, ticket: string): Promise<ApiEnvelope<{ emailVerified: boolean }>> =>
    apiClient.get(
      `/auth/check-email-verification?email=${encodeURIComponent(email)}` +
        (ticket ? `&ticket=${encodeURIComponent(ticket)}` : ''),
    ),
  completeRegistration: (body: RegistrationRequest): Promise<ApiEnvelope<SessionData>> =>
    apiClient.post('/auth/complete-registration', body),
  sendLoginCode: (email: string) => apiClient.post('/auth/send-login-code', { email }),
  loginWithCode: (
    email: string,
    code: string,
  ): Promise<ApiEnvelope<SessionData & { isNewUser?: boolean; needSetPassword?: boolean }>> =>
    apiClient.post('/auth/login-with-code', { email, code }),
  deleteAccount: (email: string) => apiClient.delete('/auth/delete-account', { data: { email } }),
  getWechatLoginUrl: (scene?: string): Promise<ApiEnvelope<{ authUrl: string }>> =>
    apiClient.get('/auth/wechat/login-url', scene ? { params: { scene } } : undefined),
  getWechatBindingInfo: () => apiClient.get('/auth/wechat/binding-info'),
  unbindWechat: () => apiClient.post('/auth/wechat/unbind'),
  completeWechatBind: (tempToken: string): Promise<ApiEnvelope<{ token: string }>> =>
    apiClient.post('/auth/wechat/complete-bind', { temp_token: tempToken, action: 'create_new' }),
  bindWechatToEmail: (
    tempToken: string,
    email: string,
    code: string,
  ): Promise<ApiEnvelope<{ token: string }>> =>
    apiClient.post('/auth/wechat/bind-to-email', { temp_token: tempToken, email, code }),
  bindRealEmail: (email: string, code: string) => apiClient.post('/auth/bind-real-email', { email, code }),
  uploadAvatar: (file: Blob): Promise<ApiEnvelope<{ avatar: string }>> => {
    const form = new FormData()
    form.append('avatar', file)
    return apiClient.post('/auth/avatar/upload', form)
  },
  getDefaultAvatars: (): Promise<ApiEnvelope<{ avatars: string[] }>> =>
    apiClient.get('/auth/avatars/default'),
  selectDefaultAvatar: (avatarPath: string): Promise<ApiEnvelope<{ avatar: string }>> =>
    apiClient.post('/auth/avatar/select-default', { avatarPath }),
  generateCaptcha: (): Promise<ApiEnvelope<Captcha>> => apiClient.get('/captcha/generate'),
}
