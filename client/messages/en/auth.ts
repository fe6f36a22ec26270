import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: 'Signed in!',
    loginFailed: 'Sign-in failed. Please try again.',
    pleaseEnterEmailAddress: 'Please enter your email address',
    invalidEmail: 'Please enter a valid email address',
    pleaseEnterPassword: 'Please enter your password',
    passwordTooShort: 'Password must be at least 6 characters',
    pleaseEnterCaptcha: 'Please enter the verification code',
    captchaExpired: 'The verification code has expired. Please refresh it.',
    captchaLoadFailed: 'Couldn’t load the verification code. Please try again.',
    get: 'Get',
    backHome: 'Back to home',
    store: {
      loginFailed: 'Sign-in failed',
      wrongCredentials: 'Incorrect email or password. Please check and try again.',
      emailNotVerified: 'Please verify your email address before signing in',
      userNotFound: 'No account found. Please sign up first.',
      invalidInput: 'The sign-in details are incorrect. Please check what you entered.',
      serverError: 'Something went wrong on the server. Please try again later.',
      fetchProfileFailed: 'Couldn’t load your profile',
      updateProfileFailed: 'Couldn’t update your profile',
      signInBeforeTag: 'Please sign in before creating a tag',
      accountSwitched: 'The account has changed. Please try again.',
      tagNotSaved: 'The tag wasn’t saved. Please try again.',
      updateTagColorsFailed: 'Couldn’t update tag colors',
      deleteTagColorFailed: 'Couldn’t remove the tag color',
      defaultNickname: 'User',
    },
  },
} satisfies MessageTree
